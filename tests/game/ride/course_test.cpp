// The course of a ride: checkpoints, obstacles, hard impacts, the end handling and the
// outcome panel two seconds later, the distance read-out.
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "game/audio/bk_music.h"
#include "game/panels/lost_panel.h"
#include "game/panels/pause_panel.h"
#include "game/panels/win_panel.h"
#include "game/ride/minimap_marker.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

class Course : public RideTest {
 protected:
  KestrelMotorcycleController* Load(const std::string& scene) {
    RideTest::Load(scene);
    // The audio manager, as the start scene leaves it for the whole run.
    if (!BKMusic::Instance()) music = engine.CreateEntity("BKMusic")->AddComponent<BKMusic>();
    return bike;
  }
  // The gate triggers in course order.
  std::vector<Collider*> Gates() {
    std::vector<Collider*> out;
    for (Entity* e : engine.FindAllWithTag("Finish")) out.push_back(e->GetComponent<Collider>());
    return out;
  }
  // The impact sound's temporary object lives as long as its clip.
  bool ImpactSoundPlayed() {
    for (Entity* e : engine.FindAllWithTag(BKMusic::kTempTag))
      if (e->Name() == "SoundTemp_Sounds/Impact1") return true;
    return false;
  }
  // A wall across the road `ahead` metres in front of the bike.
  Entity* Wall(float ahead, const char* tag) {
    Entity* e = engine.CreateEntity("Wall");
    e->SetTag(tag);
    e->transform().SetPosition(bike->transform().Position() + bike->transform().Forward() * ahead +
                               Vec3{0, 0.8f, 0});
    e->transform().SetLocalScale({8, 1.6f, 0.5f});
    e->AddComponent<BoxCollider>();
    return e;
  }
  BKMusic* music = nullptr;
};

TEST_F(Course, OneCheckpointLevelIsWonAtTheFirstPass) {
  ASSERT_NE(Load("Level1"), nullptr);
  bike->pointSayisi = 1;
  bike->OnTriggerEnter(*Gates().front());
  EXPECT_FALSE(bike->oyunaktif);
  EXPECT_TRUE(bike->isOver);
  EXPECT_TRUE(bike->kazaneffect->ActiveSelf());
}

TEST_F(Course, ThreeCheckpointsHideThePassedMarkersAndAPassTwiceCountsTwice) {
  ASSERT_NE(Load("Level2"), nullptr);
  ASSERT_EQ(bike->pointSayisi, 3);
  Collider* first = Gates().front();
  auto* marker = first->entity().GetComponentInParent<MinimapMarker>();
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->Hidden());
  bike->OnTriggerEnter(*first);
  EXPECT_TRUE(marker->Hidden());
  EXPECT_FALSE(marker->Enabled());
  EXPECT_TRUE(bike->oyunaktif);
  bike->OnTriggerEnter(*first);
  EXPECT_EQ(bike->gecilenpointSayisi, 2);
  EXPECT_TRUE(bike->oyunaktif);
  bike->OnTriggerEnter(*first);
  EXPECT_FALSE(bike->oyunaktif);
  EXPECT_TRUE(bike->isOver);
}

TEST_F(Course, OnlyAKillVolumeOrTheLastCheckpointEndsTheRideThroughATrigger) {
  struct Case {
    const char* tag;
    int needed;
    bool running, won;
    int passed;
  } cases[] = {
      {"Engel2", 1, false, false, 0},
      {"Untagged", 1, true, false, 0},
      {"Engel", 1, true, false, 0},  // an obstacle ends the ride by contact, not as a trigger
      {"Finish", 2, true, false, 1},
      {"Finish", 1, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tag << ", " << c.needed << " needed");
    ASSERT_NE(Load("Level1"), nullptr);
    bike->pointSayisi = c.needed;
    Entity* volume = engine.CreateEntity("Volume");
    volume->SetTag(c.tag);
    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    bike->OnTriggerEnter(*box);
    EXPECT_EQ(bike->oyunaktif, c.running);
    EXPECT_EQ(bike->isOver, c.won);
    EXPECT_EQ(bike->gecilenpointSayisi, c.passed);
    EXPECT_EQ(bike->kazaneffect->ActiveSelf(), c.won);
  }
}

TEST_F(Course, AnObstacleAtWalkingPaceEndsTheRideSilently) {
  ASSERT_NE(Load("Level1"), nullptr);
  Wall(2.0f, "Engel");
  Frames(5);
  bike->rigid->SetVelocity(bike->transform().Forward() * 1.2f);  // about 4 km/h
  for (int i = 0; i < 120 && bike->oyunaktif; ++i) {
    bike->rigid->SetVelocity(bike->transform().Forward() * 1.2f);
    Frame();
  }
  EXPECT_FALSE(bike->oyunaktif);
  EXPECT_FALSE(bike->isOver);
  EXPECT_FALSE(ImpactSoundPlayed());
}

TEST_F(Course, AHardImpactEndsTheRideWithTheSoundThenTheLostPanelTwoSecondsLater) {
  ASSERT_NE(Load("Level1"), nullptr);
  Wall(40.0f, "Untagged");
  Hold(display->accelBtn.Get(), true, 21);
  int frames = 0;
  for (; frames < 600 && bike->oyunaktif; ++frames) Frame();
  ASSERT_FALSE(bike->oyunaktif) << "the bike never reached the wall: " << bike->transform().Position().z << " speed " << bike->Speed << " motor " << bike->motorInput;
  EXPECT_FALSE(bike->isOver);
  EXPECT_TRUE(ImpactSoundPlayed());
  // The next frame: the wreck and the rider take the bike's place, the crash camera shows.
  Frame();
  EXPECT_NE(engine.Find("adamragdoll"), nullptr);
  EXPECT_NE(engine.Find("bike1Die"), nullptr);
  EXPECT_FALSE(bike->chassis->ActiveSelf());
  EXPECT_TRUE(bike->diecam->ActiveSelf());
  EXPECT_TRUE(display->pauseBtn->GetBtnActiveFlag());
  EXPECT_FALSE(display->pauseBtn->isEnabled) << "pause is shown but off until the panel opens";
  auto* lost = UIManager::Instance().GetPanel<LostPanel>();
  Seconds(1.9);
  EXPECT_FALSE(lost->entity().ActiveSelf());
  EXPECT_FALSE(log.Contains("游戏失败"));
  Seconds(0.2);
  EXPECT_TRUE(lost->entity().ActiveSelf());
  EXPECT_TRUE(log.Contains("游戏失败"));
  EXPECT_TRUE(display->pauseBtn->isEnabled);
  EXPECT_EQ(bike->rigid->Velocity(), Vec3::Zero()) << "the bike is held where it crashed";
}

TEST_F(Course, AFinishShowsTheVictoryAndTheWinPanelTwoSecondsLaterOnce) {
  ASSERT_NE(Load("Level1"), nullptr);
  bike->pointSayisi = 1;
  bike->OnTriggerEnter(*Gates().front());
  Frame();
  EXPECT_EQ(engine.Find("adamragdoll"), nullptr) << "no wreck after a finish";
  EXPECT_TRUE(bike->chassis->ActiveSelf());
  Seconds(2.1);
  auto* win = UIManager::Instance().GetPanel<WinPanel>();
  EXPECT_TRUE(win->entity().ActiveSelf());
  EXPECT_EQ(log.Count("游戏胜利"), 1);
  // A later crash event cannot open a second outcome panel.
  bike->OnTriggerEnter(*engine.FindWithTag("Engel2")->GetComponent<Collider>());
  bike->Lost();
  EXPECT_FALSE(UIManager::Instance().GetPanel<LostPanel>()->entity().ActiveSelf());
  EXPECT_EQ(log.Count("游戏失败"), 0);
}

TEST_F(Course, TheReadOutGrowsByOneAfterSixtyFramesAtAHundred) {
  ASSERT_NE(Load("Level1"), nullptr);
  bike->metre = 0;
  bike->Speed = 100;
  for (int i = 0; i < 60; ++i) bike->Guncelle();
  EXPECT_FLOAT_EQ(bike->metre, 3000);
  EXPECT_EQ(bike->meter->text, "1");
  for (int i = 0; i < 119; ++i) bike->Guncelle();
  EXPECT_EQ(bike->meter->text, "2") << "whole units only: 8950 / 3000";
}

TEST_F(Course, TheDistanceStandsStillWhileThePauseDialogIsOpenOrTheWindowHasNoFocus) {
  ASSERT_NE(Load("Level1"), nullptr);
  Commands().motorInput = 1;
  Seconds(2);
  ASSERT_GT(bike->Speed, 20);
  const float before = bike->metre;
  const std::string readOut = bike->meter->text;
  UIManager::Instance().ShowPanel<PausePanel>();
  Seconds(20);
  EXPECT_EQ(bike->metre, before) << "20 s on the pause dialog";
  EXPECT_EQ(bike->meter->text, readOut);
  UIManager::Instance().HidePanel<PausePanel>();
  Frames(2);
  // A window that loses its focus stops game time the same way.
  Time::SetTimeScale(0);
  const float stopped = bike->metre;
  Seconds(5);
  EXPECT_EQ(bike->metre, stopped);
  Time::SetTimeScale(1);
  Seconds(0.5);
  EXPECT_GT(bike->metre, stopped) << "counting again";
}

// The same ride drawn at 30 and at 60 frames a second: the physics is the same fixed steps,
// and the per-frame counts are scaled by the frame time, so the figures agree.
TEST(CourseFrameRates, ARideReadsAlikeAtThirtyAndSixtyFramesASecond) {
  struct Reading {
    float metre, exposureAtHalfSecond, z;  // z: metres travelled from the start line
  };
  auto ride = [](int fps) {
    RideWorld w;
    w.engine.LoadScene("Level1");
    w.engine.ApplyPendingSceneLoad();
    w.engine.Frame(1.0 / fps);
    auto* bike = w.engine.FindObjectOfType<KestrelMotorcycleController>();
    Reading r{};
    if (!bike) return r;
    for (Entity* e : w.engine.FindAllWithTag("Engel")) Destroy(e);
    auto* cam = bike->playercam->GetComponent<Camera>();
    w.Commands().motorInput = 1;
    for (int i = 1; i < fps * 3; ++i) {
      w.engine.Frame(1.0 / fps);
      if (i == fps / 2) r.exposureAtHalfSecond = cam->exposure;
    }
    r.metre = bike->metre;
    r.z = bike->transform().Position().z - 8;  // the bike starts at z = 8
    return r;
  };
  Reading at30 = ride(30), at60 = ride(60);
  ASSERT_GT(at60.metre, 1000);
  // The gear changes end on a frame, so the two rides part by a few decimetres.
  EXPECT_NEAR(at30.z, at60.z, 1.0f) << "the same ride";
  const float per30 = at30.metre / at30.z, per60 = at60.metre / at60.z;
  EXPECT_NEAR(per30 / per60, 1.0f, 0.03f) << at30.metre << " over " << at30.z << " m at 30 fps, "
                                          << at60.metre << " over " << at60.z << " m at 60";
  EXPECT_NEAR(at30.exposureAtHalfSecond, at60.exposureAtHalfSecond, 0.05f);
  EXPECT_GT(at60.exposureAtHalfSecond, 0.4f);
}

TEST_F(Course, TheRideCameraFadesInOverFiftyOneFrames) {
  ASSERT_NE(Load("Level1"), nullptr);
  auto* cam = bike->playercam->GetComponent<Camera>();
  EXPECT_LT(cam->exposure, 0.05f);
  Frames(25);
  EXPECT_GT(cam->exposure, 0.4f);
  EXPECT_LT(cam->exposure, 0.6f);
  Frames(30);
  EXPECT_GT(cam->exposure, 0.97f);
  EXPECT_LT(cam->exposure, 1.0f) << "the last value set is just under 1";
  EXPECT_EQ(bike->diecam->GetComponent<Camera>()->exposure, 1);
}

}  // namespace
}  // namespace km::game::testing
