// Start-up of the audio output: OpenAL on the default device, or silent with one log line.
#include "app/boot.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace km::app {
namespace {

const BootStep kAudio{40, "audio", [](BootContext& ctx) {
                        AudioSystem::Of(ctx.engine).OpenDevice();
                        return true;
                      }};

}  // namespace
}  // namespace km::app
