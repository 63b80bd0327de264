// Scene loads asked for from awkward places, and what survives them.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km {
namespace {

struct Probe : Component {
  int updates = 0;
  std::function<void()> onUpdate;
  void OnUpdate() override {
    ++updates;
    if (onUpdate) onUpdate();
  }
};

class SceneEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetBuildList({"First", "Second"});
    engine.SetSceneBuilder([](Scene& s) {
      Entity::Create("content of " + s.Name())->AddComponent<Probe>();
      return true;
    });
    engine.LoadScene("First");
    engine.ApplyPendingSceneLoad();
  }
  Engine engine;
};

// Applying a load from inside the frame (a hook, a listener) would free the entities the
// frame is walking; it waits for the end of the frame instead.
TEST_F(SceneEdges, LoadAppliedFromAHookWaitsForTheEndOfTheFrame) {
  std::vector<std::string> seenInFrame;
  for (int i = 0; i < 3; ++i) {
    std::string name = "probe ";
    name += std::to_string(i);
    auto* p = engine.CreateEntity(name)->AddComponent<Probe>();
    p->onUpdate = [this, &seenInFrame] {
      engine.LoadScene("Second");
      engine.ApplyPendingSceneLoad();
      seenInFrame.push_back(engine.ActiveScene().Name());
    };
  }
  int loads = 0;
  engine.SceneLoaded().AddListener([&](Scene&) {
    ++loads;
    engine.LoadScene("First");  // asked for from the listener: applied a frame later
    engine.ApplyPendingSceneLoad();
  });
  engine.Frame(0.02);
  EXPECT_EQ(seenInFrame, (std::vector<std::string>{"First", "First", "First"}));
  EXPECT_EQ(engine.ActiveScene().Name(), "Second");
  EXPECT_EQ(loads, 1);
  engine.Frame(0.02);
  EXPECT_EQ(engine.ActiveScene().Name(), "First");
  EXPECT_EQ(loads, 2);
}

TEST_F(SceneEdges, KeepingAChildKeepsItsWholeTree) {
  Entity* root = engine.CreateEntity("root");
  Entity* child = engine.CreateEntity("child", root);
  Ref<Entity> rootRef(root), childRef(child);
  LogCapture log;
  engine.KeepAcrossScenes(child);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "keeping 'root'"));
  engine.LoadScene("Second");
  engine.Frame(0.02);
  EXPECT_TRUE(rootRef);
  EXPECT_TRUE(childRef);
  EXPECT_EQ(engine.Find("root/child"), child);
  EXPECT_EQ(child->GetScene(), &engine.KeptScene());
  // A child made later under a kept root belongs to the kept scene too.
  Entity* late = engine.CreateEntity("late", root);
  engine.LoadScene("First");
  engine.Frame(0.02);
  EXPECT_EQ(engine.Find("root/late"), late);
  EXPECT_EQ(engine.Find("content of Second"), nullptr);
  EXPECT_NE(engine.Find("content of First"), nullptr);
}

}  // namespace
}  // namespace km
