// Scenario commands that look at what the canvas draws this frame: the texts of the UI and
// of the overlays above it (the "paused" mark, the frame-rate read-out). See
// docs/automation.md.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "engine/render/renderer.h"

namespace km::app {
namespace {

bool Drawn(Engine& engine, const std::string& text) {
  CanvasDrawList list;
  engine.Service<Renderer>().BuildCanvas(list);
  for (const CanvasItem& item : list.Items())
    if (item.kind == CanvasItem::Kind::Text && item.text.find(text) != std::string::npos)
      return true;
  return false;
}

void Expect(ScenarioContext& ctx, const std::vector<std::string>& args, bool wanted) {
  const char* name = wanted ? "expect-drawn" : "expect-not-drawn";
  if (args.size() != 1) ScenarioContext::Fail(std::string("usage: ") + name + " TEXT");
  if (Drawn(ctx.engine(), args[0]) != wanted)
    ScenarioContext::Fail(std::string("the canvas ") + (wanted ? "draws no" : "draws a") +
                          " text containing '" + args[0] + "'");
}

ScenarioRegistrar expectDrawn{
    "expect-drawn", "expect-drawn TEXT (the canvas draws a text containing TEXT)",
    [](ScenarioContext& ctx, const std::vector<std::string>& args) { Expect(ctx, args, true); }};
ScenarioRegistrar expectNotDrawn{
    "expect-not-drawn", "expect-not-drawn TEXT (no text the canvas draws contains TEXT)",
    [](ScenarioContext& ctx, const std::vector<std::string>& args) { Expect(ctx, args, false); }};

}  // namespace
}  // namespace km::app
