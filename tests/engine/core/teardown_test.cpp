// Unloading a scene: every component hears OnDisable and OnDestroy once, tree by tree in the
// order of the roots, after the whole scene has been marked; what the hooks do on the way
// (making, moving or destroying entities) leaves the lists whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km {
namespace {

struct Witness : Component {
  std::vector<std::string>* said = nullptr;
  std::string label;  // the entity's name when empty
  std::function<void()> onDestroy;
  std::string Label() const { return label.empty() ? entity().Name() : label; }
  void OnDisable() override { said->push_back("disable " + Label()); }
  void OnDestroy() override {
    said->push_back("destroy " + Label());
    if (onDestroy) onDestroy();
  }
};

class Teardown : public ::testing::Test {
 public:
  void SetUp() override {
    engine.SetBuildList({"Full", "Empty"});
    engine.SetSceneBuilder([this](Scene& s) {
      if (s.Name() == "Empty") return true;
      a = Make("a");
      a1 = Make("a1", a);
      Make("a11", a1);
      Make("a2", a);
      b = Make("b");
      c = Make("c");
      return true;
    });
    engine.LoadScene("Full");
    engine.ApplyPendingSceneLoad();
    kept = Make("kept");
    engine.KeepAcrossScenes(kept);
    said.clear();
  }
  Entity* Make(const std::string& name, Entity* parent = nullptr) {
    Entity* e = engine.CreateEntity(name, parent);
    witness[name] = e->AddComponent<Witness>();
    witness[name]->said = &said;
    return e;
  }
  void Unload() {
    engine.LoadScene("Empty");
    engine.Frame(0.02);
  }
  // Before the engine: the engine's destructor still tells the kept entity's witness.
  std::vector<std::string> said;
  Engine engine;
  std::map<std::string, Witness*> witness;
  Entity *a = nullptr, *a1 = nullptr, *b = nullptr, *c = nullptr, *kept = nullptr;
};

const std::vector<std::string> kTreeOrder = {
    "disable a",   "destroy a",  "disable a1", "destroy a1", "disable a11", "destroy a11",
    "disable a2",  "destroy a2", "disable b",  "destroy b",  "disable c",   "destroy c"};

TEST_F(Teardown, EveryComponentGoesOnceInTreeOrderAfterTheWholeSceneIsMarked) {
  bool allMarked = false;
  witness["a"]->onDestroy = [&] {
    allMarked = c->IsDestroyed() && b->IsDestroyed() && witness["a2"]->IsDestroyed() &&
                !kept->IsDestroyed();
  };
  Ref<Entity> ra(a), rc(c), rk(kept);
  Unload();
  EXPECT_EQ(said, kTreeOrder);
  EXPECT_TRUE(allMarked);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc);
  EXPECT_TRUE(rk);
  EXPECT_EQ(engine.ActiveScene().Name(), "Empty");
  EXPECT_TRUE(engine.ActiveScene().Roots().empty());
  EXPECT_EQ(engine.ComponentCount(), 1u);  // the kept one
}

// Hooks that move, make or destroy entities during the unloading: each case ends with the
// scene's entities gone once each, the kept scene's lists holding only live entities, and
// the next frame running.
TEST_F(Teardown, WhatHooksDoOnTheWayLeavesTheListsWhole) {
  struct Case {
    const char* name;
    std::function<void(Teardown&)> arrange;
    size_t keptChildren;
  };
  const std::vector<Case> cases = {
      {"a root moves a later root under the kept one",
       [](Teardown& t) { t.witness["a"]->onDestroy = [&t] { t.c->SetParent(t.kept); }; }, 0},
      {"a child moves its sibling under the kept one",
       [](Teardown& t) { t.witness["a1"]->onDestroy = [&t] { t.a->Child(1)->SetParent(t.kept); }; }, 0},
      {"the last root destroys the kept one",
       [](Teardown& t) { t.witness["c"]->onDestroy = [&t] { Destroy(t.kept); }; }, 0},
      {"a root moves itself first among the roots",
       [](Teardown& t) { t.witness["b"]->onDestroy = [&t] { t.b->SetAsFirstSibling(); }; }, 0},
      {"a root gives the kept one a new child",
       [](Teardown& t) {
         t.witness["b"]->onDestroy = [&t] { t.engine.CreateEntity("late", t.kept); };
       },
       1},
      {"a child moves itself among the roots",
       [](Teardown& t) { t.witness["a11"]->onDestroy = [&t] { t.a1->Child(0)->SetParent(nullptr); }; },
       0},
      {"a child moves under the kept one and back among the roots",
       [](Teardown& t) {
         t.witness["a2"]->onDestroy = [&t] {
           Entity* a2 = t.a->Child(1);
           a2->SetParent(t.kept);
           a2->SetParent(nullptr);
         };
       },
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    witness.clear();
    engine.LoadScene("Full");
    engine.Frame(0.02);
    if (engine.KeptScene().Roots().empty()) {
      kept = Make("kept");
      engine.KeepAcrossScenes(kept);
    }
    kept = engine.KeptScene().Roots().front().get();
    while (kept->ChildCount() > 0) DestroyImmediate(kept->Child(0));
    said.clear();
    k.arrange(*this);
    Unload();
    for (const char* name : {"a", "a1", "a11", "a2", "b", "c"})
      EXPECT_EQ(std::count(said.begin(), said.end(), std::string("destroy ") + name), 1) << name;
    EXPECT_TRUE(engine.ActiveScene().Roots().empty());
    for (auto& r : engine.KeptScene().Roots()) {
      EXPECT_FALSE(r->IsDestroyed());
      EXPECT_EQ(r->ChildCount(), k.keptChildren);
      for (auto& ch : r->Children()) EXPECT_FALSE(ch->IsDestroyed());
    }
    engine.Frame(0.02);
  }
}

// What a hook adds to the going scene on the way (a component, a child, an entity moved into
// it) goes with it, told once; what it destroys at once is told once. Nothing of it stays in
// the engine's lists, and the next frame runs.
TEST_F(Teardown, WhatHooksAddToTheGoingSceneGoesWithIt) {
  struct Case {
    const char* name;
    std::function<void(Teardown&)> arrange;
  };
  auto addTo = [](Teardown& t, Entity* e) {
    auto* w = e->AddComponent<Witness>();
    w->said = &t.said;
    w->label = "extra";
  };
  const std::vector<Case> cases = {
      {"a component added to a later root",
       [addTo](Teardown& t) { t.witness["a"]->onDestroy = [&t, addTo] { addTo(t, t.c); }; }},
      {"a component added to a root already told",
       [addTo](Teardown& t) { t.witness["c"]->onDestroy = [&t, addTo] { addTo(t, t.a); }; }},
      {"a child made under a later root",
       [](Teardown& t) { t.witness["a"]->onDestroy = [&t] { t.Make("extra", t.b); }; }},
      {"a child made under a root already told",
       [](Teardown& t) { t.witness["c"]->onDestroy = [&t] { t.Make("extra", t.a1); }; }},
      {"the kept root's child moved under a later root",
       [](Teardown& t) {
         Entity* extra = t.Make("extra", t.kept);
         t.witness["a"]->onDestroy = [&t, extra] { extra->SetParent(t.b); };
       }},
      {"a later child destroyed at once",
       [](Teardown& t) {
         t.witness["a"]->onDestroy = [&t] { DestroyImmediate(t.a1->Child(0)); };
         t.witness["a11"]->label = "extra";
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    witness.clear();
    engine.LoadScene("Full");
    engine.Frame(0.02);
    kept = engine.KeptScene().Roots().front().get();
    while (kept->ChildCount() > 0) DestroyImmediate(kept->Child(0));
    said.clear();
    k.arrange(*this);
    Unload();
    EXPECT_EQ(std::count(said.begin(), said.end(), "destroy extra"), 1);
    for (const char* name : {"a", "a1", "a2", "b", "c"})
      EXPECT_EQ(std::count(said.begin(), said.end(), std::string("destroy ") + name), 1) << name;
    EXPECT_TRUE(engine.ActiveScene().Roots().empty());
    EXPECT_EQ(kept->ChildCount(), 0u);
    EXPECT_EQ(engine.ComponentCount(), 1u);  // the kept one
    engine.Frame(0.02);
  }
}

// A root made by a hook while the scene unloads belongs to the scene that is going: it goes
// with it, its components told like the others, and the engine's lists keep nothing of it.
TEST_F(Teardown, ARootMadeDuringTheUnloadGoesWithTheScene) {
  witness["b"]->onDestroy = [this] { Make("late"); };
  Unload();
  EXPECT_EQ(std::count(said.begin(), said.end(), "destroy late"), 1);
  EXPECT_TRUE(engine.ActiveScene().Roots().empty());
  EXPECT_EQ(engine.ComponentCount(), 1u);  // the kept one
  engine.Frame(0.02);
}

// A hook that makes a new root every time it goes would keep the unloading going for ever:
// after a few rounds the last one is kept, in the next scene, whole and running.
TEST_F(Teardown, HooksThatKeepMakingRootsEndWithTheLastOneInTheNextScene) {
  LogCapture log;
  int made = 0;
  std::function<void()> again = [&] {
    Entity* e = Make("again" + std::to_string(++made));
    witness[e->Name()]->onDestroy = again;
  };
  witness["c"]->onDestroy = again;
  Unload();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "kept making entities"));
  ASSERT_EQ(engine.ActiveScene().Roots().size(), 1u);
  Entity* last = engine.ActiveScene().Roots().front().get();
  EXPECT_EQ(last->Name(), "again" + std::to_string(made));
  EXPECT_FALSE(last->IsDestroyed());
  EXPECT_EQ(last->GetScene(), &engine.ActiveScene());
  EXPECT_EQ(std::count(said.begin(), said.end(), "destroy " + last->Name()), 0);
  for (int i = 1; i < made; ++i)
    EXPECT_EQ(std::count(said.begin(), said.end(), "destroy again" + std::to_string(i)), 1) << i;
  EXPECT_EQ(engine.ComponentCount(), 2u);  // the kept one and the last one's
  witness[last->Name()]->onDestroy = nullptr;
  engine.Frame(0.02);
}

// Several entities destroyed in one frame leave their parent's children or the scene's roots
// in one cut when they are its first ones in order, and one by one otherwise; either way the
// others stay, in their order.
TEST(TeardownLists, DestroyingSeveralInAFrameKeepsTheOthersInOrder) {
  struct Case {
    std::vector<int> destroyed;  // positions among five siblings, in the order destroyed
    std::string left;
  };
  const std::vector<Case> cases = {
      {{0, 1}, "234"},    {{1, 0}, "234"}, {{0, 2}, "134"}, {{0, 1, 2, 3, 4}, ""},
      {{4, 3, 2, 1, 0}, ""}, {{3}, "0124"}, {{0, 0}, "1234"}, {{2, 0, 1}, "34"},
  };
  for (bool underParent : {false, true}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(underParent ? "children" : "roots") + ", left " + k.left);
      Engine engine;
      Entity* parent = underParent ? engine.CreateEntity("parent") : nullptr;
      std::vector<Entity*> made;
      for (int i = 0; i < 5; ++i) made.push_back(engine.CreateEntity(std::to_string(i), parent));
      for (int i : k.destroyed) Destroy(made[size_t(i)]);
      engine.Frame(0.02);
      const auto& list = underParent ? parent->Children() : engine.ActiveScene().Roots();
      std::string left;
      for (auto& e : list)
        if (e.get() != parent) left += e->Name();
      EXPECT_EQ(left, k.left);
      for (auto& e : list) EXPECT_FALSE(e->IsDestroyed());
    }
  }
}

}  // namespace
}  // namespace km
