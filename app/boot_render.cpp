// Start-up step 70: drawing and input. Headless runs get the null drawing backend and
// input fed only by scripts (SDL video is never touched); window runs open the window.
#include "app/boot.h"
#include "app/window_run.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/standalone_input_module.h"

namespace km::app {
namespace {

const BootStep kRenderStep{
    70, "window, drawing, input",
    [](BootContext& ctx) {
      InputService& input = ctx.engine.Service<InputService>();
      input.Attach(ctx.engine);
      // The mouse and the fingers drive the UI's pointer.
      ConnectDevicePointer(ctx.engine);
      if (ctx.options.headless) {
        ctx.engine.Service<Renderer>().Attach(ctx.engine, std::make_unique<NullRenderBackend>());
        return true;
      }
      SetWindowRunner(RunWindow);
      if (!OpenWindow(ctx)) return false;
      return true;
    },
    [](BootContext& ctx) {
      if (!ctx.options.headless) CloseWindow(ctx);
    }};

}  // namespace
}  // namespace km::app
