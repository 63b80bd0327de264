// Scenario command of the drawing module: screenshot FILE.
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "engine/render/renderer.h"

namespace km {
namespace {

// Lets a scenario save the current picture to a PNG file. The handler requires a renderer with a
// real backend, prepares the target folder and leaves drawing, reading back and writing to
// Renderer::Screenshot.
const ScenarioRegistrar kScreenshot{
    "screenshot", "screenshot FILE",
    [](ScenarioContext& ctx, const std::vector<std::string>& args) {
      ScenarioContext::Arity(args, 1, 1, "screenshot FILE");
      Renderer* r = ctx.engine().GetService<Renderer>();
      if (!r || std::string(r->Backend().Name()) == "null")
        ScenarioContext::Fail("screenshot needs drawing: run with a window or --offscreen, not "
                              "--headless");
      // A folder error is not reported here; the write below then fails instead. For "b.png" the
      // parent is empty and nothing is created.
      std::error_code ec;
      auto parent = std::filesystem::path(args[0]).parent_path();
      if (!parent.empty()) std::filesystem::create_directories(parent, ec);
      if (!r->Screenshot(args[0])) ScenarioContext::Fail("cannot write the screenshot " + args[0]);
    }};

}  // namespace
}  // namespace km
