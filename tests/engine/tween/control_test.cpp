// Pausing, killing, time modes and targets that go away.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "tests/engine/tween/tween_fixture.h"
#include "engine/ui/alpha_group.h"

namespace km {
namespace {

using TweenControl = testing::TweenTest;

TEST_F(TweenControl, TagsPauseResumeAndKillTheirTweensOnly) {
  float a = 0, b = 0, other = 0;
  int aDone = 0, bDone = 0, otherDone = 0;
  Linear(a, 1, 1).SetTag("panel").OnComplete([&] { ++aDone; });
  auto seq = Tweens::Sequence();
  // The tag sits on the sequence, not on its member: b is driven by the sequence and so stops and
  // ends with it.
  seq.Append(Linear(b, 1, 1)).SetTag("panel").OnComplete([&] { ++bDone; });
  Linear(other, 1, 1).SetTag("ride").OnComplete([&] { ++otherDone; });

  Run(0.25);
  Tweens::Pause("panel");
  // Paused is not dead: the handle stays active and can be played on.
  EXPECT_FALSE(seq.IsPlaying());
  EXPECT_TRUE(seq.IsActive());
  Run(0.25);
  // After 0.5 s in all, the two paused values stand at the 0.25 they had reached, while the
  // untagged-by-"panel" one has moved on to 0.5.
  EXPECT_NEAR(a, 0.25f, 1e-3f);
  EXPECT_NEAR(b, 0.25f, 1e-3f);
  EXPECT_NEAR(other, 0.5f, 1e-3f);
  Tweens::Play("panel");
  Run(0.25);  // goes on from where it stopped
  EXPECT_NEAR(a, 0.5f, 1e-3f);
  EXPECT_NEAR(b, 0.5f, 1e-3f);

  // With true, both values jump from 0.5 to their end and OnComplete runs inside this call, with
  // no Run in between.
  Tweens::Kill("panel", true);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(aDone, 1);
  EXPECT_EQ(bDone, 1);
  EXPECT_NEAR(other, 0.75f, 1e-3f);
  EXPECT_EQ(otherDone, 0);
  Run(0.3);
  EXPECT_EQ(otherDone, 1);
  // Still 2 after more updates: a tween completed by Kill does not call back a second time.
  EXPECT_EQ(aDone + bDone, 2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// At time scale 0 (paused game) only unscaled tweens play.
TEST_F(TweenControl, UnscaledTweensRunAtTimeScaleZero) {
  Time::SetTimeScale(0);
  float scaled = 0, unscaled = 0;
  bool done = false;
  Linear(scaled, 1, 0.3f);
  Linear(unscaled, 1, 0.3f).SetUnscaled().OnComplete([&] { done = true; });
  Run(0.15);
  EXPECT_NEAR(unscaled, 0.5f, 1e-3f);
  EXPECT_EQ(scaled, 0.0f);
  Run(0.2);
  EXPECT_TRUE(done);
  EXPECT_EQ(unscaled, 1.0f);
  EXPECT_EQ(scaled, 0.0f);
  // At half speed, 0.3 s of running gives 0.15 s of scaled time, half of the tween's 0.3 s. The
  // value is 0.5 only if no time was gathered while the scale was 0.
  Time::SetTimeScale(0.5);
  Run(0.3);
  EXPECT_NEAR(scaled, 0.5f, 1e-3f);
}

TEST_F(TweenControl, ADestroyedTargetEndsTheTweenSilently) {
  struct Case {
    const char* what;
    // Makes the tween on a fresh entity and returns what destroys its target.
    std::function<TweenHandle(Entity*, int& calls)> make;
  };
  const Case cases[] = {
      {"transform tween, entity destroyed",
       [](Entity* e, int& calls) {
         return Tweens::Scale(e, 2.0f, 1).OnUpdate([&calls] { ++calls; }).OnComplete([&calls] { ++calls; });
       }},
      {"member tween, component destroyed",
       [](Entity* e, int& calls) {
         auto* g = e->AddComponent<AlphaGroup>();
         return Tweens::To(g, &AlphaGroup::Alpha, &AlphaGroup::SetAlpha, 0.0f, 1.0f)
             .OnUpdate([&calls] { ++calls; })
             .OnComplete([&calls] { ++calls; });
       }},
      {"value tween bound with SetTarget",
       [](Entity* e, int& calls) {
         auto* g = e->AddComponent<AlphaGroup>();
         // The lambdas hold a bare pointer, which tells the service nothing about the component's
         // life. The Ref given to SetTarget does; without it the setter could be called on a
         // destroyed component.
         return Tweens::To<float>([g] { return g->Alpha(); }, [g](const float& a) { g->SetAlpha(a); }, 0.0f, 1.0f)
             .SetTarget(Ref<Component>(g))
             .OnComplete([&calls] { ++calls; });
       }},
      {"sequence whose member's entity goes",
       [](Entity* e, int& calls) {
         auto s = Tweens::Sequence();
         // The member adds 100 where the sequence adds 1, so the check for less than 100 below
         // fails if the member ever completes.
         s.Append(Tweens::Scale(e, 2.0f, 1).OnComplete([&calls] { calls += 100; }))
             .SetTarget(Ref<Entity>(e))
             .OnComplete([&calls] { ++calls; });
         return s;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entity* e = engine.CreateEntity("Target");
    int calls = 0;
    TweenHandle t = c.make(e, calls);
    Run(0.2);
    EXPECT_TRUE(t.IsActive());
    // Updates made before the destruction are rightful, so only the growth after it is limited.
    int before = calls;
    // The case's name decides what is destroyed. Only "member tween, component destroyed" has both
    // an AlphaGroup and the word "component"; the SetTarget case has an AlphaGroup too but loses
    // its whole entity. Rewording a name can therefore change what the case tests.
    if (auto* g = e->GetComponent<AlphaGroup>(); g && std::string(c.what).find("component") != std::string::npos)
      Destroy(g);
    else
      Destroy(e);
    Run(1.5);
    EXPECT_FALSE(t.IsActive());
    EXPECT_LE(calls - before, 1) << "at most the update of the frame it was destroyed in";
    EXPECT_LT(calls, 100);
  }
}

TEST_F(TweenControl, KillWithCompletionEndsAtTheEndAndCallsBackOnce) {
  struct Case {
    const char* what;
    std::function<void(Tween&)> setUp;
    double runFirst;
    float expected;
  };
  // The expected value is where the tween ends, even if it has not left its delay. Three yoyo
  // loops go forth, back and forth, so they end at 1. An endless one has no last loop and ends
  // where the current loop is heading: at 1.5 s it is on its way back, which gives 0.
  const Case cases[] = {
      {"half way", [](Tween&) {}, 0.5, 1.0f},
      {"still in its delay", [](Tween& t) { t.SetDelay(2); }, 0.5, 1.0f},
      {"endless yoyo, on a backward loop", [](Tween& t) { t.SetLoops(kEndless, LoopType::Yoyo); }, 1.5, 0.0f},
      {"three yoyo loops, in the first", [](Tween& t) { t.SetLoops(3, LoopType::Yoyo); }, 0.5, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float v = 0;
    int done = 0;
    Tween t = Linear(v, 1, 1).OnComplete([&] { ++done; });
    c.setUp(t);
    Run(c.runFirst, 0.05);
    t.Kill(true);
    EXPECT_EQ(v, c.expected);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // a dead handle does nothing
    Run(1);
    EXPECT_EQ(done, 1);
  }

  // The counterpart: without completion, Kill leaves the value where it stands and OnComplete does
  // not run.
  float v = 0;
  int done = 0;
  Tween plain = Linear(v, 1, 1).OnComplete([&] { ++done; });
  Run(0.5);
  plain.Kill();
  Run(1);
  EXPECT_NEAR(v, 0.5f, 1e-3f);
  EXPECT_EQ(done, 0);
}

// Callbacks may kill, make and chain tweens while the service is updating.
TEST_F(TweenControl, CallbacksCanKillAndMakeTweens) {
  float a = 0, b = 0, c = 0;
  int aDone = 0;
  Tween tb = Linear(b, 1, 1);
  Tween ta = Linear(a, 1, 0.5f).OnComplete([&] {
    ++aDone;
    tb.Kill();
    Linear(c, 2, 0.5f);  // starts next frame
  });
  // Declared before it is assigned because the callback captures the handle by reference and kills
  // the very tween that is calling it.
  Tween self;
  self = Linear(c, 5, 10).OnUpdate([&] { self.Kill(true); });
  Run(0.3);
  EXPECT_FALSE(self.IsActive());
  Run(0.25);
  EXPECT_EQ(aDone, 1);
  EXPECT_FALSE(tb.IsActive());
  float bAtKill = b;
  // Tween a ends at 0.5 s, inside the Run before this one, and its callback makes a 0.5 s tween on
  // c. These 0.6 s are enough for that one to finish, while b must not move again.
  Run(0.6);
  EXPECT_EQ(b, bAtKill);
  EXPECT_EQ(c, 2.0f);
  EXPECT_FALSE(ta.IsActive());
}

TEST_F(TweenControl, BadInputIsSafe) {
  LogCapture log;
  // A null target gives a dead handle and a logged error.
  auto t = Tweens::Scale(nullptr, 2.0f, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "tween"));
  float v = 0;
  auto nan = Linear(v, 1, std::nanf(""));  // no time: it ends at once
  Run(0.02);
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(nan.IsActive());
  auto s = Tweens::Sequence();
  float w = 0;
  auto member = Linear(w, 1, 1);
  s.Append(member).Append(member);  // twice: the second is refused
  s.Append(s);                      // itself: refused
  // If the second append had counted, this would be 2.
  EXPECT_NEAR(s.Duration(), 1.0f, 1e-6f);
  member.Kill();  // members are driven by their sequence
  EXPECT_TRUE(member.IsActive());
  Run(1.1);
  EXPECT_EQ(w, 1.0f);
}

}  // namespace
}  // namespace km
