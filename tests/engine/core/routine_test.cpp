/*
 * Steps an engine by fixed frame lengths and checks on which frame suspended coroutines and
 * delayed calls go on, then checks date parsing and a manually set clock. Waiter's coroutines
 * append to its log as they pass their waits, so comparing the log after a known number of Frame
 * calls shows both order and timing. Starting a routine runs it to its first wait, and the frames
 * carry it from there.
 */
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/engine.h"

namespace km {
namespace {

struct Waiter : Component {
  std::vector<std::string> log;
  Routine Scaled() {
    co_await Seconds(0.5);
    log.push_back("scaled " + std::to_string(Time::frameCount()));
  }
  Routine Real() {
    co_await RealSeconds(0.5);
    log.push_back("real " + std::to_string(Time::frameCount()));
  }
  // Awaiting Inner suspends this routine until Inner has finished, so the two write to the log in
  // strict sequence.
  Routine Chain() {
    log.push_back("chain start");
    co_await Inner();
    log.push_back("chain after inner");
    co_await EndOfFrame();
    log.push_back("chain end of frame");
  }
  Routine Inner() {
    co_await NextFrame();
    log.push_back("inner resumed");
  }
  bool flag = false;
  Routine WaitFlag() {
    co_await Until([this] { return flag; });
    log.push_back("flag seen");
  }
};

TEST(Routine, ScaledWaitsStopAtScaleZeroAndRealOnesRun) {
  Engine engine;
  auto* w = engine.CreateEntity("w")->AddComponent<Waiter>();
  Time::SetTimeScale(0);
  w->StartRoutine(w->Scaled());
  w->StartRoutine(w->Real());
  // Sixty frames of 0.1 s bring the real wait to its 0.5 s on frame 5, while scaled time gains
  // nothing.
  for (int i = 0; i < 60; ++i) engine.Frame(0.1);
  EXPECT_EQ(w->log, (std::vector<std::string>{"real 5"}));
  Time::SetTimeScale(1);
  // The scaled wait still needs its full 0.5 s, so five more frames end it on frame 60 + 5 = 65.
  for (int i = 0; i < 5; ++i) engine.Frame(0.1);
  EXPECT_EQ(w->log, (std::vector<std::string>{"real 5", "scaled 65"}));
}

TEST(Routine, NestedRoutinesEndOfFramePredicatesAndStopping) {
  Engine engine;
  auto* w = engine.CreateEntity("w")->AddComponent<Waiter>();
  w->StartRoutine(w->Chain());
  EXPECT_EQ(w->log, (std::vector<std::string>{"chain start"}));  // runs to its first wait
  engine.Frame(0.02);
  EXPECT_EQ(w->log, (std::vector<std::string>{"chain start", "inner resumed", "chain after inner",
                                              "chain end of frame"}));
  RoutineId id = w->StartRoutine(w->WaitFlag());
  engine.Frame(0.02);
  w->StopRoutine(id);
  // The flag turns true only after the stop, so a routine that was still waiting would log on the
  // next frame.
  w->flag = true;
  engine.Frame(0.02);
  EXPECT_EQ(w->log.back(), "chain end of frame");
  w->StartRoutine(w->WaitFlag());
  engine.Frame(0.02);
  EXPECT_EQ(w->log.back(), "flag seen");
}

TEST(Routine, EndsWithItsOwnerAndDeactivation) {
  Engine engine;
  Entity* e = engine.CreateEntity("w");
  auto* w = e->AddComponent<Waiter>();
  w->StartRoutine(w->Scaled());
  e->SetActive(false);  // deactivation stops routines
  e->SetActive(true);
  // 40 frames of 0.02 s make 0.8 s, past the 0.5 s wait, so a routine that survived the
  // deactivation would have logged.
  for (int i = 0; i < 40; ++i) engine.Frame(0.02);
  EXPECT_TRUE(w->log.empty());

  // A routine and a delayed call whose owner is destroyed never run.
  static int ran = 0;
  // A local struct cannot use the enclosing function's automatic variables, which is why the
  // counter is static.
  struct Holder : Component {
    Routine Later() {
      co_await Seconds(0.1);
      ++ran;
    }
  };
  Entity* h = engine.CreateEntity("h");
  auto* holder = h->AddComponent<Holder>();
  holder->StartRoutine(holder->Later());
  holder->Invoke([] { ++ran; }, 0.1);
  Destroy(h);
  for (int i = 0; i < 20; ++i) engine.Frame(0.02);
  EXPECT_EQ(ran, 0);
}

TEST(Invoke, DelayedCallsRepeatAndCancel) {
  Engine engine;
  auto* c = engine.CreateEntity("c")->AddComponent<Component>();
  int once = 0, repeated = 0;
  c->Invoke([&] { ++once; }, 0.1);
  InvokeId rep = c->Invoke([&] { ++repeated; }, 0.1, 0.1);
  // Adding 100 makes a cancelled call that still ran show up as 101 instead of 1.
  InvokeId cancelled = c->Invoke([&] { once += 100; }, 0.1);
  c->CancelInvoke(cancelled);
  for (int i = 0; i < 5; ++i) engine.Frame(0.02);  // t = 0.10
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 1);
  // The repeating call is due at 0.1, 0.2 and 0.3 s, which makes three runs.
  for (int i = 0; i < 10; ++i) engine.Frame(0.02);  // t = 0.30
  EXPECT_EQ(repeated, 3);
  EXPECT_TRUE(c->IsInvoking());
  c->CancelInvoke(rep);
  engine.Frame(0.2);
  EXPECT_EQ(repeated, 3);
  EXPECT_FALSE(c->IsInvoking());
}

TEST(Clock, FormatParseAndManualTime) {
  auto t = DateTime::Parse("2026/02/28 23:59:30");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->AddSeconds(45).Format(), "2026/03/01 00:00:15");
  EXPECT_FALSE(DateTime::Parse("2026/02/30 10:00:00"));
  EXPECT_FALSE(DateTime::Parse("garbage"));
  EXPECT_FALSE(DateTime::Parse("2026/01/01 10:00:00 extra"));
  Clock::Set(*t);
  // 23:59:30 plus 30.5 s is half a second past midnight; Format shows whole seconds, while
  // ToSeconds keeps the fraction.
  Clock::Advance(30.5);
  EXPECT_EQ(Clock::Now().Format(), "2026/03/01 00:00:00");
  EXPECT_NEAR(Clock::Now().ToSeconds() - t->ToSeconds(), 30.5, 1e-6);
  // The clock is set through static calls, so the manual time is given up here rather than left
  // for later tests.
  Clock::UseSystem();
  EXPECT_FALSE(Clock::IsManual());
}

}  // namespace
}  // namespace km
