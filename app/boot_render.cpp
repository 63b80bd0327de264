// Start-up step 70: drawing and input. Headless runs get the null drawing backend and
// input fed only by scripts (SDL video is never touched); window runs open the window.
#include "app/boot.h"
#include "app/window_run.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"

namespace km::app {
namespace {

const BootStep kRenderStep{
    70, "window, drawing, input",
    [](BootContext& ctx) {
      ctx.engine.Service<InputService>().Attach(ctx.engine);
      if (ctx.options.headless) {
        ctx.engine.Service<Renderer>().Attach(ctx.engine, std::make_unique<NullRenderBackend>());
        return true;
      }
      SetWindowRunner(RunWindow);
      return OpenWindow(ctx);
    },
    [](BootContext& ctx) {
      if (!ctx.options.headless) CloseWindow(ctx);
    }};

}  // namespace
}  // namespace km::app
