// A tween's own callbacks may end its target at once; the tween must not place a freed one.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace km {
namespace {

TEST(TweenTarget, DestroyedAtOnceByItsOwnLoopCallback) {
  for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
    Engine engine;
    Entity* box = engine.CreateEntity("Box");
    Ref<Entity> ref(box);
    int steps = 0, completions = 0;
    auto t = Tweens::Scale(box, 2.0f, 0.1f)
                 .SetLoops(3, type)
                 .OnStepComplete([&] {
                   ++steps;
                   if (Entity* e = ref.Get()) DestroyImmediate(e);
                 })
                 .OnComplete([&] { ++completions; });
    for (int i = 0; i < 30; ++i) engine.Frame(0.03);
    EXPECT_FALSE(ref);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(completions, 0);  // ends silently
    EXPECT_FALSE(t.IsActive());
  }
}

}  // namespace
}  // namespace km
