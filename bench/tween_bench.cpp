// 500 live tweens of mixed kinds advanced by one frame.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_service.h"

namespace km {
namespace {

void BM_Tweens500(benchmark::State& state) {
  Engine engine;
  // Sized once and never grown, because the tweens below keep raw pointers into it; a reallocation
  // would leave them dangling.
  std::vector<float> values(100, 0.0f);
  for (int i = 0; i < 100; ++i) {
    Entity* e = engine.CreateEntity(fmt::format("e{}", i));
    Tweens::Scale(e, 1.5f, 0.3f).SetLoops(kEndless, LoopType::Yoyo).SetEase(Ease::OutBounce);
    Tweens::LocalMove(e, {1, 2, 3}, 0.7f).SetLoops(kEndless, LoopType::Restart);
    Tweens::RotateBy(e, Vec3::Up(), 360, 2.0f).SetLoops(kEndless).SetUnscaled();
    float* v = &values[size_t(i)];
    Tweens::To<float>([v] { return *v; }, [v](const float& x) { *v = x; }, 1.0f, 0.5f)
        .SetLoops(kEndless, LoopType::Yoyo)
        .SetEase(Ease::InOutSine);
    Entity* child = engine.CreateEntity("pop", e);
    // The three child scales run inside this one sequence and add nothing to the count. Each pass
    // thus makes five live tweens (scale, move, rotate, value, sequence), and 100 passes give the
    // 500 checked below.
    auto pop = Tweens::Sequence();
    pop.Append(Tweens::Scale(child, 1.5f, 0.1f))
        .Append(Tweens::Scale(child, 0.8f, 0.12f))
        .Append(Tweens::Scale(child, 1.0f, 0.1f))
        .SetLoops(kEndless);
  }
  TweenService& tweens = TweenService::Of(engine);
  for (int i = 0; i < 10; ++i) tweens.Update(1.0f / 60, 1.0f / 60);  // all started
  // Endless loops keep the count constant, so checking once here covers the whole measured run.
  if (tweens.ActiveCount() != 500) state.SkipWithError("not 500 live tweens");
  bench::AllocScope allocs(state);
  for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
}
BENCHMARK(BM_Tweens500);

}  // namespace
}  // namespace km
