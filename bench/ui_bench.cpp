// The UI: the first show of a panel, and one headless frame with ten panels open.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/alloc_counter.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "game/ui/tips_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

// Each number yields a type of its own, since ShowPanel picks the panel by type and ten must be
// open together. The class name has to match the component type and the file name that BenchLayout
// and BenchAssets write, "BenchPanel0" to "BenchPanel9".
#define KM_BENCH_PANEL(N)                \
  class BenchPanel##N : public BasePanel { \
   public:                               \
    KM_PANEL(BenchPanel##N)              \
    void Init() override {}              \
  };                                     \
  KM_REGISTER_COMPONENT(BenchPanel##N)
KM_BENCH_PANEL(0);
KM_BENCH_PANEL(1);
KM_BENCH_PANEL(2);
KM_BENCH_PANEL(3);
KM_BENCH_PANEL(4);
KM_BENCH_PANEL(5);
KM_BENCH_PANEL(6);
KM_BENCH_PANEL(7);
KM_BENCH_PANEL(8);
KM_BENCH_PANEL(9);

// A dialog like the tip: backdrop, framed form, title, three popping buttons with labels.
std::string BenchLayout(const std::string& name) {
  // Template for one button. '#' and 'X' are placeholders replaced at their first occurrence, so
  // neither character may appear earlier in the text; if one were missing, replace would throw.
  std::string button = R"({"name": "B#", "components": [
      {"type": "UiRect", "fields": {"anchoredPosition": [X, -150], "sizeDelta": [260, 110]}},
      {"type": "Image", "fields": {"sprite": "Pictures/button_green"}}, {"type": "Button"}],
    "children": [{"name": "Label", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Text", "fields": {"text": "确定", "raycastTarget": false}},
      {"type": "LanguageTextComponent", "fields": {"ChineseText": "确定", "EnglishText": "OK"}}]}]})";
  std::string buttons, refs;
  for (int i = 0; i < 3; ++i) {
    std::string b = button;
    b.replace(b.find('#'), 1, std::to_string(i));
    // Gives x = -300, 0 and 300: with buttons 260 wide, that leaves a gap of 40 between
    // neighbours.
    b.replace(b.find('X'), 1, std::to_string(i * 300 - 300));
    buttons += (i ? "," : "") + b;
    // Collects quoted entity paths such as "BenchPanel0/Form/B0" for the panel's "buttons" field;
    // they must follow the names in the children below.
    refs += std::string(i ? "," : "") + "\"" + name + "/Form/B" + std::to_string(i) + "\"";
  }
  // The raw string is closed and reopened wherever the panel name, the references or the buttons
  // are spliced in.
  return R"({"name": ")" + name + R"(", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": ")" + name + R"(", "fields": {"formTransForm": ")" + name + R"(/Form",
        "OpenButtnAnime": true, "fadeTime": 0.5, "buttons": [)" + refs + R"(]}}],
    "children": [
      {"name": "Dim", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"color": "#00000099"}}]},
      {"name": "Form", "components": [
        {"type": "UiRect", "fields": {"sizeDelta": [900, 600]}},
        {"type": "Image", "fields": {"sprite": "Pictures/frame_panel"}}],
       "children": [
        {"name": "Title", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [560, 120]}},
          {"type": "Text", "fields": {"text": "提示"}}]},
        )" + buttons + R"(]}]})";
}

// Puts generated panel layouts in a temporary folder for the life of the object and points the
// resource roots at it. Declare it before the engine, so that the engine is destroyed while the
// files and roots still exist.
class BenchAssets {
 public:
  BenchAssets() {
    // The roots are shared by the whole process, so they are saved here and put back by the
    // destructor for the benchmarks that follow.
    saved_ = Resources::Roots();
    // The process id keeps two runs at the same time from writing into, or deleting, each other's
    // folder.
    dir_ = std::filesystem::temp_directory_path() / ("km-ui-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "UI");
    for (int i = 0; i < 10; ++i) {
      std::string name = "BenchPanel" + std::to_string(i);
      std::ofstream(dir_ / "UI" / (name + ".json")) << BenchLayout(name);
    }
    Resources::SetRoots({dir_.string(), KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
    Log::SetConsole(false);
  }
  ~BenchAssets() {
    Resources::SetRoots(saved_);
    std::filesystem::remove_all(dir_);
    Log::SetConsole(true);
  }

 private:
  std::vector<std::string> saved_;
  std::filesystem::path dir_;
};

// Every pass gets a new engine and an empty resource cache, so each show is a first one that
// includes loading the layout. Building and tearing down the engine happen with the timer paused.
void BM_PanelFirstShow(benchmark::State& state) {
  BenchAssets assets;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    // Called before the timer resumes, so that work on the canvas is not charged to the panel.
    UIManager::Instance().canvasTrans();
    Resources::ClearCache();
    state.ResumeTiming();
    TipsPanel* tip = UIManager::Instance().ShowPanel<TipsPanel>();
    benchmark::DoNotOptimize(tip);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PanelFirstShow)->Unit(benchmark::kMicrosecond);

void BM_UiFrame10Panels(benchmark::State& state) {
  BenchAssets assets;
  Engine engine;
  auto& ui = UIManager::Instance();
  ui.ShowPanel<BenchPanel0>();
  ui.ShowPanel<BenchPanel1>();
  ui.ShowPanel<BenchPanel2>();
  ui.ShowPanel<BenchPanel3>();
  ui.ShowPanel<BenchPanel4>();
  ui.ShowPanel<BenchPanel5>();
  ui.ShowPanel<BenchPanel6>();
  ui.ShowPanel<BenchPanel7>();
  ui.ShowPanel<BenchPanel8>();
  ui.ShowPanel<BenchPanel9>();
  // Opened, buttons popped in and pulsing; the mouse moves over the top panel's buttons.
  auto& events = UiEventSystem::Get();
  Vec2 points[2] = {{660, 390}, {960, 390}};
  // 120 frames at 1/60 s are two seconds, well past the layout's 0.5 s fade, so the measured
  // frames do not include the opening.
  for (int i = 0; i < 120; ++i) {
    events.PointerMove(kMousePointer, points[i % 2]);
    engine.Frame(1.0 / 60);
  }
  int i = 0;
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    // The index alternates 1, 0, 1, 0, so the pointer jumps between the two points from one
    // measured frame to the next and the hover handling has work to do.
    events.PointerMove(kMousePointer, points[++i % 2]);
    engine.Frame(1.0 / 60);
  }
}
BENCHMARK(BM_UiFrame10Panels)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace km::game
