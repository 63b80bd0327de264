// Scenario commands of the audio layer.
#include <chrono>
#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scenario.h"

namespace km {
namespace {

// Frames at the pace of the real clock, so a sound device gets to play what was started
// (headless frames otherwise run as fast as they can).
ScenarioRegistrar realtime{
    "audio-realtime", "audio-realtime SECONDS (frames paced by the real clock)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "audio-realtime SECONDS");
      const double s = ScenarioContext::Number(a[0], "SECONDS");
      if (s < 0 || s > 60) ScenarioContext::Fail("audio-realtime takes 0 to 60 seconds");
      using Clock = std::chrono::steady_clock;
      const auto end = Clock::now() + std::chrono::duration<double>(s);
      auto last = Clock::now();
      while (Clock::now() < end && !ctx.QuitRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto now = Clock::now();
        ctx.engine().Frame(std::chrono::duration<double>(now - last).count());
        last = now;
      }
    }};

ScenarioRegistrar listener{"audio-listener", "audio-listener VOLUME (global listener volume 0..1)",
                           [](ScenarioContext& ctx, const auto& a) {
                             ScenarioContext::Arity(a, 1, 1, "audio-listener VOLUME");
                             AudioSystem::Of(ctx.engine())
                                 .SetListenerVolume(float(ScenarioContext::Number(a[0], "VOLUME")));
                           }};

}  // namespace
}  // namespace km
