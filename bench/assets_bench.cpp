// Instantiating a 200-entity panel layout (parsed once, as the cache serves it).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "bench/alloc_counter.h"
#include "engine/assets/entity_asset.h"
#include "engine/assets/registry.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"

namespace km {
namespace {

// Roughly what a panel's widgets declare: a few scalars, a text, a colour, a reference.
class BenchWidget : public Component {
 public:
  KM_COMPONENT(BenchWidget)
  std::string text;
  Color tint = Color::White();
  Vec2 size{100, 30};
  int order = 0;
  bool interactable = true;
  Ref<Entity> target;
  // These names are the keys of "fields" in the layout text below, so a rename must be made in
  // both places. Rows and the panel give no fields, and cells leave out "interactable".
  void VisitFields(FieldVisitor& v) override {
    v.Field("text", text);
    v.Field("tint", tint);
    v.Field("size", size);
    v.Field("order", order);
    v.Field("interactable", interactable);
    v.Field("target", target);
  }
};
KM_REGISTER_COMPONENT(BenchWidget);

// A panel of rows of up to ten cells, 200 entities in all; every cell refers to its row.
std::string Layout200() {
  // entities starts at 1 for the panel itself. Each full row adds 11, so 18 rows bring it to 199;
  // the nineteenth row is number 200 and stays without cells. That makes 1 + 19 + 180 cells.
  std::string rows;
  int entities = 1, cells = 0;
  for (int r = 0; entities < 200; ++r) {
    ++entities;
    std::string children;
    for (int c = 0; c < 10 && entities < 200; ++c, ++entities, ++cells)
      children += fmt::format(
          R"({}{{"name": "Cell{}", "transform": {{"position": [{}, 0, 0]}},
             "components": [{{"type": "BenchWidget", "fields": {{"text": "cell {}",
               "tint": "#ff8000ff", "size": [64, 32], "order": {}, "target": "Panel/Row{}"}}}}]}})",
          c ? "," : "", c, c * 70, cells, c, r);
    rows += fmt::format(R"({}{{"name": "Row{}", "components": [{{"type": "BenchWidget"}}],
                           "children": [{}]}})",
                        r ? "," : "", r, children);
  }
  return R"({"name": "Panel", "components": [{"type": "BenchWidget"}], "children": [)" + rows +
         "]}";
}

void BM_InstantiateLayout200(benchmark::State& state) {
  Engine engine;
  auto asset = Resources::Parse(Layout200(), "bench layout");
  // A changed layout or a failed parse stops the benchmark here, since its figures would no longer
  // be for 200 entities.
  if (!asset || asset->EntityCount() != 200) {
    state.SkipWithError("the layout did not parse to 200 entities");
    return;
  }
  Entity* canvas = engine.CreateEntity("Canvas");
  uint64_t allocations = 0;
  for (auto _ : state) {
    // Counted by hand around the one call: an AllocScope would span the whole loop and add what
    // Destroy and the frame allocate.
    uint64_t before = bench::AllocationCount();
    Entity* panel = Resources::Instantiate(*asset, canvas);
    allocations += bench::AllocationCount() - before;
    benchmark::DoNotOptimize(panel);
    // Removing the panel and running a frame happen with the timer stopped, so the time covers
    // instantiation alone and panels are not left to pile up under the canvas.
    state.PauseTiming();
    Destroy(panel);
    engine.Frame(1.0 / 60);
    state.ResumeTiming();
  }
  state.counters["allocs/iter"] = double(allocations) / double(state.iterations());
  state.counters["entities"] = 200;
}
BENCHMARK(BM_InstantiateLayout200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace km
