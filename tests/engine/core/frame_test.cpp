/*
 * Drives an engine by hand, one Frame call at a time, and checks which component hooks run and in
 * what order, along with scene loads, weak handles and the entity tree. Recorder components append
 * "name.hook" to a list that the fixture owns and reaches through a global pointer. Tests empty
 * that list with Take, so a comparison sees only the hooks since the previous Take. Frame lengths
 * are picked against the 0.02 s physics step, which decides whether a frame contains fixed
 * updates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km {
namespace {

// Set only between SetUp and TearDown; it points at the running fixture's list and owns nothing.
std::vector<std::string>* gCalls = nullptr;

class Recorder : public Component {
 public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}
  void OnCreate() override { Add("Create"); }
  void OnEnable() override { Add("Enable"); }
  void OnStart() override { Add("Start"); }
  void OnFixedUpdate() override { Add("Fixed"); }
  void OnUpdate() override { Add("Update"); }
  void OnLateUpdate() override { Add("Late"); }
  void OnDisable() override { Add("Disable"); }
  void OnDestroy() override { Add("Destroy"); }

 private:
  void Add(const char* hook) {
    // The engine member outlives TearDown, so hooks that run while it is being destroyed find a
    // null pointer here and record nothing.
    if (gCalls) gCalls->push_back(name_ + "." + hook);
  }
  std::string name_;
};

class FrameOrder : public ::testing::Test {
 protected:
  void SetUp() override { gCalls = &calls; }
  void TearDown() override { gCalls = nullptr; }
  // Leaves the member empty but in place, so gCalls stays valid and recording goes on into the
  // same vector.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
  Engine engine;
};

TEST_F(FrameOrder, HooksAcrossTheLifeOfAComponent) {
  // One physics step per frame at 0.02 s frames.
  const double dt = 0.02;
  Entity* e = engine.CreateEntity("a");
  e->AddComponent<Recorder>("a");
  using V = std::vector<std::string>;
  // The steps share one entity and each starts from the state the previous one left, so their
  // order matters. The first does nothing: its expected hooks come from the AddComponent call
  // above.
  struct Step {
    const char* what;
    std::function<void()> act;
    V expected;
  } steps[] = {
      {"create", [] {}, {"a.Create", "a.Enable"}},
      {"first frame", [&] { engine.Frame(dt); }, {"a.Start", "a.Fixed", "a.Update", "a.Late"}},
      {"second frame", [&] { engine.Frame(dt); }, {"a.Fixed", "a.Update", "a.Late"}},
      {"deactivate", [&] { e->SetActive(false); }, {"a.Disable"}},
      {"inactive frame", [&] { engine.Frame(dt); }, {}},
      {"activate", [&] { e->SetActive(true); }, {"a.Enable"}},
      {"component off", [&] { e->GetComponent<Recorder>()->SetEnabled(false); }, {"a.Disable"}},
      {"component on", [&] { e->GetComponent<Recorder>()->SetEnabled(true); }, {"a.Enable"}},
      {"destroy is deferred", [&] { Destroy(e); }, {}},
      {"end of that frame", [&] { engine.Frame(dt); }, {"a.Disable", "a.Destroy"}},
      {"gone", [&] { engine.Frame(dt); }, {}},
  };
  for (auto& s : steps) {
    s.act();
    EXPECT_EQ(Take(), s.expected) << s.what;
  }
}

TEST_F(FrameOrder, StartWaitsUntilActiveAndAddedDuringUpdateStartsNextFrame) {
  Entity* off = engine.CreateEntity("off");
  // Switched off before the component is added, so Create runs but Enable and Start are held back.
  off->SetActive(false);
  off->AddComponent<Recorder>("off");
  EXPECT_EQ(Take(), (std::vector<std::string>{"off.Create"}));
  engine.Frame(0.01);  // no physics step at 0.01 s
  EXPECT_TRUE(Take().empty());

  struct Spawner : Component {
    Entity* made = nullptr;
    void OnUpdate() override {
      // The guard limits this to one entity, however many frames follow.
      if (!made) {
        made = Entity::Create("late");
        made->AddComponent<Recorder>("late");
      }
    }
  };
  engine.CreateEntity("spawner")->AddComponent<Spawner>();
  // Total time reaches 0.02 s here, so the first physics step falls in this frame, but ahead of
  // the updates. "late" is made during Update and so misses it, and it gets no Start, Update or
  // Late until the next frame.
  engine.Frame(0.01);
  EXPECT_EQ(Take(), (std::vector<std::string>{"late.Create", "late.Enable"}));
  engine.Frame(0.01);  // 0.03 s in all: no physics step in this frame
  EXPECT_EQ(Take(), (std::vector<std::string>{"late.Start", "late.Update", "late.Late"}));
  off->SetActive(true);
  engine.Frame(0.01);  // 0.04 s: the second physics step
  // Each phase finishes for both components before the next begins. "off" comes first in each
  // although it was enabled last, as its component was added first.
  EXPECT_EQ(Take(), (std::vector<std::string>{"off.Enable", "off.Start", "off.Fixed", "late.Fixed",
                                              "off.Update", "late.Update", "off.Late", "late.Late"}));
}

TEST_F(FrameOrder, PhysicsStepsFollowScaledTime) {
  Entity* e = engine.CreateEntity("a");
  int fixed = 0;
  struct Counter : Component {
    int* n;
    explicit Counter(int* c) : n(c) {}
    void OnFixedUpdate() override { ++*n; }
  };
  e->AddComponent<Counter>(&fixed);
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_EQ(fixed, 50);  // one second of 0.02 s steps
  Time::SetTimeScale(0);
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_EQ(fixed, 50);
  // Half speed: one real second gives 0.5 s of scaled time, or 25 more steps, 50 + 25 = 75. Scaled
  // time is then 1 + 0 + 0.5 = 1.5 s against 3 s unscaled.
  Time::SetTimeScale(0.5);
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_EQ(fixed, 75);
  EXPECT_NEAR(engine.time().time, 1.5, 1e-9);
  EXPECT_NEAR(engine.time().unscaledTime, 3.0, 1e-9);
  // A fast-forwarded frame runs at most a third of a second of steps.
  Time::SetTimeScale(100);
  // Unbounded, this would be 33.3 s of scaled time. Capped at 1/3 s it holds 1/3 / 0.02 = 16.67
  // steps, of which 16 are whole.
  engine.Frame(1.0 / 3.0);
  EXPECT_EQ(fixed, 75 + 16);
}

TEST_F(FrameOrder, SceneLoadAtEndOfFrameKeepsKeptEntities) {
  engine.SetBuildList({"First", "Second"});
  std::vector<std::string> built;
  engine.SetSceneBuilder([&](Scene& s) {
    built.push_back(s.Name());
    Entity::Create("content of " + s.Name());
    return true;
  });
  engine.LoadScene("First");
  // LoadScene only queues the request. Applying it here, without a frame, makes "First" the active
  // scene before the entities below are created.
  engine.ApplyPendingSceneLoad();
  Entity* kept = engine.CreateEntity("kept");
  kept->AddComponent<Recorder>("kept");
  engine.KeepAcrossScenes(kept);
  Entity* doomed = engine.CreateEntity("doomed");
  doomed->AddComponent<Recorder>("doomed");
  Ref<Entity> doomedRef(doomed);
  engine.Frame(0.01);
  // Drops the creation and first-frame hooks, so the list checked later covers only what follows.
  Take();
  std::string loadedName;
  // Added after "First" has loaded, so only the second load can set the name.
  engine.SceneLoaded().AddListener([&](Scene& s) { loadedName = s.Name(); });

  struct Loader : Component {
    void OnUpdate() override {
      engine().LoadScene("Second");
      if (gCalls) gCalls->push_back(std::string("in frame: ") + engine().ActiveScene().Name());
    }
  };
  Entity* loader = engine.CreateEntity("loader");
  loader->AddComponent<Loader>();
  engine.Frame(0.01);
  EXPECT_EQ(loadedName, "Second");
  EXPECT_EQ(engine.ActiveScene().Name(), "Second");
  EXPECT_EQ(engine.ActiveScene().BuildIndex(), 1);
  std::vector<std::string> calls = Take();
  // The load happened after the frame's updates: the scene was still "First" in it.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "in frame: First"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "doomed.Destroy"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "kept.Destroy"), calls.end());
  EXPECT_FALSE(doomedRef);
  EXPECT_EQ(engine.Find("kept"), kept);
  EXPECT_NE(engine.Find("content of Second"), nullptr);
  EXPECT_EQ(engine.Find("content of First"), nullptr);
  EXPECT_EQ(built, (std::vector<std::string>{"First", "Second"}));
}

TEST_F(FrameOrder, UnknownSceneIsAnErrorAndTheSceneStays) {
  engine.SetBuildList({"Only"});
  engine.LoadScene(0);
  engine.ApplyPendingSceneLoad();
  LogCapture log;
  EXPECT_FALSE(engine.LoadScene("Nowhere"));
  // Index 5 lies outside a build list of one scene; a refused load returns false and queues
  // nothing that the next frame would apply.
  EXPECT_FALSE(engine.LoadScene(5));
  engine.Frame(0.01);
  EXPECT_EQ(engine.ActiveScene().Name(), "Only");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "scene 'Nowhere' is not in the build list"));
}

TEST_F(FrameOrder, WeakHandlesReadEmptyAfterDestruction) {
  Entity* e = engine.CreateEntity("a");
  Entity* child = engine.CreateEntity("child", e);
  auto* r = child->AddComponent<Recorder>("c");
  Ref<Entity> eRef(e), childRef(child);
  Ref<Recorder> rRef(r);
  // Built from another handle rather than from the pointer, to show that a base-type copy empties
  // along with the rest.
  Ref<Component> asBase(rRef);
  Destroy(e);
  EXPECT_TRUE(childRef);  // still there until the end of the frame
  engine.Frame(0.01);
  EXPECT_FALSE(eRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(rRef);
  EXPECT_FALSE(asBase);
  EXPECT_EQ(rRef.Get(), nullptr);
  // Passing true includes inactive entities, so null means the child is gone and not merely
  // switched off.
  EXPECT_EQ(engine.Find("child", true), nullptr);
}

TEST_F(FrameOrder, HierarchyFindAndReparenting) {
  Entity* root = engine.CreateEntity("root");
  root->transform().SetPosition({10, 0, 0});
  root->transform().SetRotation(Quat::Euler(0, 90, 0));
  Entity* a = engine.CreateEntity("a", root);
  Entity* b = engine.CreateEntity("b", a);
  b->SetTag("Finish");
  b->transform().SetLocalPosition({0, 0, 1});
  // Turning 90 degrees about y carries local +z onto world +x, so the child's offset of 1 lands at
  // 10 + 1 = 11.
  EXPECT_NEAR(b->transform().Position().x, 11, 1e-5);
  EXPECT_EQ(root->Find("a/b"), b);
  EXPECT_EQ(engine.Find("root/a/b"), b);
  EXPECT_EQ(engine.FindWithTag("Finish"), b);
  Vec3 world = b->transform().Position();
  b->SetParent(nullptr, true);  // keep the world pose
  EXPECT_NEAR(Distance(b->transform().Position(), world), 0, 1e-5);
  b->SetParent(a, false);  // keep the local layout
  // With no parent, b's local position equalled its world position, (11, 0, 0). Those numbers are
  // now kept as the offset under a, so the local position is compared with the old world one,
  // while b itself has moved in the world.
  EXPECT_NEAR(Distance(b->transform().LocalPosition(), world), 0, 1e-5);
  Entity* c = engine.CreateEntity("c", a);
  c->SetAsFirstSibling();
  EXPECT_EQ(c->SiblingIndex(), 0);
  EXPECT_EQ(b->SiblingIndex(), 1);
  // Only a is switched off; b becomes inactive through its parent, which hides it and its
  // components from searches that don't ask for inactive ones.
  a->SetActive(false);
  EXPECT_FALSE(b->ActiveInHierarchy());
  EXPECT_EQ(engine.Find("b"), nullptr);
  EXPECT_EQ(engine.Find("b", true), b);
  b->AddComponent<Recorder>("b");
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>(false).size(), 0u);
}

}  // namespace
}  // namespace km
