// Scenario commands of the bridge: ask for a rewarded video the way a reward panel does,
// and check how it was answered.
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scenario.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {
namespace {

constexpr const char* kAnswers = "bridge.videoAnswers";  // "tf..." one letter an answer

ScenarioRegistrar video{
    "bridge-video", "bridge-video REASON [plain] (a rewarded video request, in its test form)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 2, "bridge-video REASON [plain]");
      if (a.size() == 2 && a[1] != "plain") ScenarioContext::Fail("the second word must be plain");
      if (!ClientIdeMessage::Instance()) ScenarioContext::Fail("no receiver is running");
      auto* vars = &ctx.vars();
      std::string reason = a[0];
      ClientIdeSystem::Control(
          ClientIde::Video, reason, a.size() == 1, BoolCallback([vars, reason](bool ok) {
            (*vars)[kAnswers] += ok ? 't' : 'f';
            Log::Info(fmt::format("bridge: video '{}' answered {}", reason, ok ? "true" : "false"));
          }));
    }};

ScenarioRegistrar answers{
    "expect-video-answers", "expect-video-answers ANSWERS (e.g. t, tf, or none)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "expect-video-answers t|f...|none");
      std::string want = a[0] == "none" ? "" : a[0];
      std::string seen = ctx.vars()[kAnswers];
      if (seen != want)
        ScenarioContext::Fail(fmt::format("expected the answers '{}', saw '{}'", want, seen));
    }};

}  // namespace
}  // namespace km::game
