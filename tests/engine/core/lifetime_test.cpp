// Lifetimes at the edges of the frame: immediate destruction while the scheduler runs,
// destruction of things already marked, OnDestroy that destroys others, odd frame times.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km {
namespace {

struct Ticker : Component {
  int ticks = 0;
  std::function<void()> onTick;
  Routine Tick() {
    while (true) {
      co_await NextFrame();
      ++ticks;
      if (onTick) onTick();
    }
  }
};

struct Counter : Component {
  int destroyed = 0;
  std::function<void()> onDestroy;
  void OnDestroy() override {
    ++destroyed;
    if (onDestroy) onDestroy();
  }
};

// Destroying at once something already marked for the end of the frame leaves the mark
// pointing at a freed parent or entity.
TEST(Lifetime, ImmediateDestructionOfWhatIsAlreadyMarked) {
  struct Case {
    const char* what;
    std::function<void(Engine&, Entity* parent, Entity* child)> act;
  } cases[] = {
      {"child marked, parent destroyed at once",
       [](Engine&, Entity* parent, Entity* child) {
         Destroy(child);
         DestroyImmediate(parent);
       }},
      {"component marked, its entity destroyed at once",
       [](Engine&, Entity*, Entity* child) {
         Destroy(child->GetComponent<Counter>());
         DestroyImmediate(child);
       }},
      {"entity marked, then destroyed at once",
       [](Engine&, Entity*, Entity* child) {
         Destroy(child);
         DestroyImmediate(child);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    Entity* parent = engine.CreateEntity("parent");
    Entity* child = engine.CreateEntity("child", parent);
    auto* counter = child->AddComponent<Counter>();
    Ref<Counter> ref(counter);
    int destroyed = 0;
    counter->onDestroy = [&] { ++destroyed; };
    c.act(engine, parent, child);
    engine.Frame(0.02);
    engine.Frame(0.02);
    EXPECT_FALSE(ref);
    EXPECT_EQ(destroyed, 1);
  }
}

// A routine or delayed call that destroys another entity at once must not disturb the
// scheduler's walk: every other routine still runs once a frame.
TEST(Lifetime, ImmediateDestructionFromARoutineOrDelayedCall) {
  for (bool fromInvoke : {false, true}) {
    SCOPED_TRACE(fromInvoke ? "delayed call" : "routine");
    Engine engine;
    auto* victim = engine.CreateEntity("victim")->AddComponent<Ticker>();
    victim->StartRoutine(victim->Tick());
    victim->Invoke([] {}, 0.01);
    auto* killer = engine.CreateEntity("killer")->AddComponent<Ticker>();
    auto* bystander = engine.CreateEntity("bystander")->AddComponent<Ticker>();
    int calls = 0;
    Entity* victimEntity = &victim->entity();
    auto kill = [&] {
      if (victimEntity) DestroyImmediate(std::exchange(victimEntity, nullptr));
    };
    if (fromInvoke) {
      killer->Invoke(kill, 0.01);
      bystander->Invoke([&] { ++calls; }, 0.01);
    } else {
      killer->onTick = kill;
      killer->StartRoutine(killer->Tick());
    }
    bystander->StartRoutine(bystander->Tick());
    engine.Frame(0.02);
    engine.Frame(0.02);
    EXPECT_EQ(bystander->ticks, 2);
    if (fromInvoke) {
      EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(engine.Find("victim", true), nullptr);
  }
}

// A routine that stops itself and then destroys another entity at once is still running:
// its frame must not be freed under it.
TEST(Lifetime, RoutineThatStopsItselfThenDestroysAnother) {
  Engine engine;
  Entity* other = engine.CreateEntity("other");
  other->AddComponent<Ticker>();
  struct Quitter : Component {
    Entity* other = nullptr;
    int after = 0;
    Routine Run() {
      co_await NextFrame();
      StopAllRoutines();
      DestroyImmediate(other);
      ++after;  // touches the frame after the stop
      co_await NextFrame();
      ++after;  // never reached
    }
  };
  auto* q = engine.CreateEntity("q")->AddComponent<Quitter>();
  q->other = other;
  q->StartRoutine(q->Run());
  for (int i = 0; i < 3; ++i) engine.Frame(0.02);
  EXPECT_EQ(q->after, 1);
  EXPECT_EQ(engine.Find("other", true), nullptr);
}

// A child taken out of a tree marked for destruction was marked with it: it goes at the end
// of the frame like the rest, rather than living on with every hook skipped.
TEST(Lifetime, ChildMovedOutOfAMarkedTreeStillGoes) {
  Engine engine;
  Entity* panel = engine.CreateEntity("panel");
  Entity* pool = engine.CreateEntity("pool");
  Entity* item = engine.CreateEntity("item", panel);
  auto* counter = item->AddComponent<Counter>();
  int destroyed = 0;
  counter->onDestroy = [&] { ++destroyed; };
  Ref<Entity> ref(item);
  Destroy(panel);
  item->SetParent(pool);
  engine.Frame(0.02);
  EXPECT_FALSE(ref);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(pool->ChildCount(), 0u);
  EXPECT_EQ(engine.ComponentCount(), 0u);
}

TEST(Lifetime, OnDestroyThatDestroysOthers) {
  Engine engine;
  Entity* a = engine.CreateEntity("a");
  Entity* parent = engine.CreateEntity("parent");
  Entity* b = engine.CreateEntity("b", parent);
  Entity* c = engine.CreateEntity("c");
  auto* ca = a->AddComponent<Counter>();
  auto* cb = b->AddComponent<Counter>();
  auto* cc = c->AddComponent<Counter>();
  auto* cp = parent->AddComponent<Counter>();
  Ref<Entity> ra(a), rb(b), rc(c), rp(parent);
  // a takes b's parent with it, b (a child being destroyed) asks for c, and c asks for a
  // and b again, which are already gone; the parent asks for its own child, already going.
  ca->onDestroy = [&] { Destroy(parent); };
  cb->onDestroy = [&] { Destroy(c); };
  cc->onDestroy = [&] {
    Destroy(ra.Get());
    Destroy(rb.Get());
  };
  cp->onDestroy = [&] { Destroy(rb.Get()); };
  Destroy(a);
  engine.Frame(0.02);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rp);
  EXPECT_EQ(engine.ComponentCount(), 0u);
}

TEST(Lifetime, LookUpsByTypeFollowWhatIsMadeDestroyedAndSwitched) {
  // The look-ups by type are kept between calls: each change must show in the next one.
  Engine engine;
  auto count = [&](bool inactive = false) { return engine.FindObjectsOfType<Counter>(inactive).size(); };
  EXPECT_EQ(count(), 0u);
  Entity* a = engine.CreateEntity("a");
  a->AddComponent<Counter>();
  EXPECT_EQ(count(), 1u) << "made after a look-up";
  Entity* b = engine.CreateEntity("b");
  auto* second = b->AddComponent<Counter>();
  b->AddComponent<Ticker>();
  EXPECT_EQ(count(), 2u);
  EXPECT_EQ(engine.FindObjectsOfType<Ticker>().size(), 1u);
  b->SetActive(false);
  EXPECT_EQ(count(), 1u) << "its entity switched off";
  EXPECT_EQ(count(true), 2u);
  b->SetActive(true);
  second->SetEnabled(false);
  EXPECT_EQ(count(), 1u) << "itself switched off";
  second->SetEnabled(true);
  Destroy(a);
  EXPECT_EQ(count(), 1u) << "marked for destruction";
  engine.Frame(0.02);
  EXPECT_EQ(count(), 1u) << "destroyed";
  engine.DestroyNow(b);
  EXPECT_EQ(count(), 0u);
  EXPECT_EQ(engine.FindObjectsOfType<Ticker>().size(), 0u);
  engine.Frame(0.02);
  EXPECT_EQ(count(true), 0u);
}

TEST(Lifetime, FrameTimesOutsideTheRange) {
  struct Case {
    double dt;
    double expectedUnscaled;
  } cases[] = {
      {std::nan(""), 0.0},
      {-1.0, 0.0},
      {INFINITY, 1.0 / 3.0},
      {1e9, 1.0 / 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    Engine engine;
    auto* t = engine.CreateEntity("t")->AddComponent<Ticker>();
    bool called = false;
    t->Invoke([&] { called = true; }, 0.1);
    engine.Frame(c.dt);
    EXPECT_DOUBLE_EQ(engine.time().unscaledDeltaTime, c.expectedUnscaled);
    EXPECT_TRUE(std::isfinite(engine.time().time));
    EXPECT_TRUE(std::isfinite(engine.time().accumulator));
    engine.Frame(1.0 / 60);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
    EXPECT_TRUE(called) << "a later, normal frame still runs delayed calls";
  }
}

TEST(Lifetime, DelayedCallEdges) {
  Engine engine;
  auto* c = engine.CreateEntity("c")->AddComponent<Ticker>();
  std::vector<std::string> seen;
  auto at = [&](const char* what) {
    return [&seen, what] {
      seen.push_back(what + std::string(" ") + std::to_string(Time::frameCount()));
    };
  };
  c->Invoke(at("zero"), 0);
  // A call that asks for another zero-second call: that one waits for the next frame.
  c->Invoke([&] { c->Invoke(at("chained"), 0); }, 0);
  engine.Frame(0.02);
  engine.Frame(0.02);
  EXPECT_EQ(seen, (std::vector<std::string>{"zero 1", "chained 2"}));

  // Scaled time: nothing comes due while the scale is 0, however long the frames.
  seen.clear();
  Time::SetTimeScale(0);
  c->Invoke(at("scaled"), 0.05);
  for (int i = 0; i < 20; ++i) engine.Frame(1.0);
  EXPECT_TRUE(seen.empty());
  Time::SetTimeScale(1);
  for (int i = 0; i < 3; ++i) engine.Frame(0.02);
  EXPECT_EQ(seen, (std::vector<std::string>{"scaled 25"}));

  // A repeating call that cancels itself from inside runs once.
  seen.clear();
  InvokeId self = 0;
  self = c->Invoke(
      [&] {
        seen.push_back("repeat");
        c->CancelInvoke(self);
      },
      0, 0.02);
  for (int i = 0; i < 4; ++i) engine.Frame(0.02);
  EXPECT_EQ(seen, (std::vector<std::string>{"repeat"}));
  EXPECT_FALSE(c->IsInvoking());
}

TEST(Lifetime, EnginesEndingOutOfOrderLeaveNoFreedCurrent) {
  Engine* outer = Engine::CurrentOrNull();
  auto a = std::make_unique<Engine>();
  auto b = std::make_unique<Engine>();
  auto c = std::make_unique<Engine>();
  b.reset();  // from the middle
  EXPECT_EQ(Engine::CurrentOrNull(), c.get());
  c.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), a.get());
  auto d = std::make_unique<Engine>();
  a.reset();  // under a live one
  EXPECT_EQ(Engine::CurrentOrNull(), d.get());
  d.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), outer);
}

}  // namespace
}  // namespace km

namespace km {
namespace {

struct LaterService : Service {
  int value = 7;
};

// Made first, so it goes last: by then the service made after it is gone.
struct EarlierService : Service {
  explicit EarlierService(Engine& e) : engine(e) {}
  ~EarlierService() override { *sawLater = engine.GetService<LaterService>() != nullptr; }
  Engine& engine;
  bool* sawLater = nullptr;
};

TEST(Lifetime, AServiceGoingLastFindsNoneOfTheServicesAlreadyGone) {
  bool sawLater = true;
  {
    Engine engine;
    engine.EmplaceService<EarlierService>(engine).sawLater = &sawLater;
    engine.Service<LaterService>();
  }
  EXPECT_FALSE(sawLater);
}

}  // namespace
}  // namespace km
