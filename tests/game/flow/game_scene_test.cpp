// The ride scenes' scene component: the display is up before anything of the scene starts,
// and the publisher hears of the ride screen one second after the start, unless the scene
// is left first.
#include "engine/host/activity.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

class GameSceneTest : public RideTest {
 protected:
  int RideScreenRequests() {
    int n = 0;
    for (auto& s : host::HostBridge::Of(engine).Sent())
      n += s.method == "onReqOperate" && s.text == "2";
    return n;
  }
};

TEST_F(GameSceneTest, TheDisplayIsShownBeforeAnyComponentOfTheSceneStarts) {
  for (const char* scene : {"GameScene", "Level1"}) {
    SCOPED_TRACE(scene);
    engine.LoadScene(scene);
    engine.ApplyPendingSceneLoad();
    auto* panel = UIManager::Instance().Find("GamePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->entity().ActiveInHierarchy());
    auto* controller = engine.FindObjectOfType<KestrelMotorcycleController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->Started()) << "the scene has not run a frame yet";
    Frame();
    EXPECT_TRUE(controller->Started());
  }
}

TEST_F(GameSceneTest, TheRideScreenIsAnnouncedOnceOneSecondAfterTheStart) {
  ASSERT_NE(Load("Level1"), nullptr);  // the scene's first frame, with the starts, has run
  const double started = Time::time();
  while (RideScreenRequests() == 0 && Time::time() < started + 3) Frame();
  EXPECT_EQ(RideScreenRequests(), 1);
  EXPECT_NEAR(Time::time() - started, 1.0, 1.5 / 60);
  Seconds(3);
  EXPECT_EQ(RideScreenRequests(), 1) << "once per ride";
  EXPECT_TRUE(log.Contains("Cell: onReqOperate , parame: 2"));
}

TEST_F(GameSceneTest, LeavingTheRideWithinASecondSendsNothing) {
  ASSERT_NE(Load("Level1"), nullptr);
  Frames(30);
  engine.LoadScene("LoadScene");
  Seconds(3);
  EXPECT_EQ(engine.ActiveScene().Name(), "LoadScene");
  EXPECT_EQ(RideScreenRequests(), 0);
}

}  // namespace
}  // namespace km::game::testing
