// The camera behaviours: the chase camera's field-of-view, follow, height and roll rules at
// their boundaries; the C key's camera cycle; the orbits; the aiming rig's pitch limit.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "game/ride/camera_rigs.h"
#include "game/ride/chase_camera.h"
#include "game/ride/control_hub.h"

namespace km::game {
namespace {

// One frame at 60 frames a second, so a loop of 60 * n steps stands for n seconds of riding.
constexpr float kDt = 1.0f / 60;

// ---- the field of view (pure rule)

TEST(ChaseCameraFov, SettlesJustBelowSixtyWithNoThrottle) {
  // The starts lie below, on and above the resting value. The drift is 10 degrees a second, so ten
  // seconds are ample from each of them. It has no dead zone: the angle keeps moving by up to one
  // frame's step, 10/60 or about 0.167, which is why a band from 59.83 to 60 is checked and not a
  // single value.
  for (float start : {40.f, 55.f, 60.f, 70.f, 90.f}) {
    float fov = start;
    for (int i = 0; i < 60 * 10; ++i) fov = camSwitcher::NextFieldOfView(fov, 0, kDt);
    EXPECT_LE(fov, 60) << "from " << start;
    EXPECT_GE(fov, 60 - 10 * kDt - 1e-4f) << "from " << start;
  }
  // The lower limit is applied before the drift in the same step: 30 becomes 50, then 50.167.
  EXPECT_FLOAT_EQ(camSwitcher::NextFieldOfView(30, 0, kDt), 50 + 10 * kDt)
      << "below 50 it is set to 50, then drifts up";
}

TEST(ChaseCameraFov, FullThrottleRisesTenDegreesASecondThenHoldsUnderEightyFive) {
  float fov = 60;
  for (int i = 0; i < 60; ++i) fov = camSwitcher::NextFieldOfView(fov, 1, kDt);
  // The tolerance is just wider than one frame of drift, about 0.167.
  EXPECT_NEAR(fov, 70, 0.2f) << "20 from the throttle, 10 back from the drift";
  for (int i = 0; i < 60 * 5; ++i) fov = camSwitcher::NextFieldOfView(fov, 1, kDt);
  // The upper limit also comes before the drift. Each frame the throttle pushes the angle to 85
  // and the drift then takes 0.167 off, so the value left after a step is 84.83 and never 85
  // itself.
  EXPECT_NEAR(fov, 85 - 10 * kDt, 1e-4f);
  // Full reverse throttle: down to 50, then the drift lifts it by 10 x dt.
  for (int i = 0; i < 60 * 5; ++i) fov = camSwitcher::NextFieldOfView(fov, -1, kDt);
  EXPECT_NEAR(fov, 50 + 10 * kDt, 1e-4f);
}

// The target's roll arrives as 0 to 360. Below 180 the result is a tenth of it; above 180 it is a
// tenth of roll - 360, so 330 counts as -30 and gives -3. At exactly 0 or 180 there is no side to
// lean to and the current value stays, which is the only use of `current` here: 5 with roll 0
// remains 5.
TEST(ChaseCameraRoll, ATenthOfTheTargetsRollEitherWayAndKeptAtZeroAndHalfTurn) {
  struct Case { float current, roll, expect; };
  const Case cases[] = {
      {0, 30, 3},       {0, 330, -3},  {5, 0, 5},      {-2, 180, -2},
      {0, 179.5f, 17.95f}, {0, 180.5f, -17.95f}, {1, 359, -0.1f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(camSwitcher::NextRoll(c.current, c.roll), c.expect, 1e-4f)
        << "roll " << c.roll << " from " << c.current;
}

// ---- the chase rig in an engine

class ChaseRig : public ::testing::Test {
 protected:
  // Nothing starts until the first engine.Frame, so a test can still change poses and switches
  // after this setup and have the rig's start see them. The hub must exist by then, because the
  // rig looks it up itself; the cameras and the target are handed over here.
  ChaseRig() {
    engine.Service<InputService>().Attach(engine);
    hub = engine.CreateEntity("gameScenario")->AddComponent<controlHub>();
    target = engine.CreateEntity("Bike");
    Entity* camEntity = engine.CreateEntity("PlayerCam");
    back = camEntity->AddComponent<Camera>();
    around = engine.CreateEntity("AroundCam")->AddComponent<Camera>();
    rig = camEntity->AddComponent<camSwitcher>();
    rig->backCamera = Ref<Camera>(back);
    rig->aroundCamera = Ref<Camera>(around);
    rig->cameraTarget = Ref<Entity>(target);
    rig->dist = 6;
    rig->height = 2;
  }
  // The rig sits on the same entity as the back camera, so this is also the transform the rig
  // moves.
  Transform& Cam() { return back->transform(); }
  Engine engine;
  controlHub* hub;
  Entity* target;
  Camera* back;
  Camera* around;
  camSwitcher* rig;
};

TEST_F(ChaseRig, StartTakesTheTargetsRollAndHidesTheSecondCamera) {
  // The roll and both camera switches are set opposite to what the start should leave, so that
  // each check below proves a change.
  target->transform().SetRotation(Quat::Euler(0, 0, 25));
  around->SetEnabled(true);
  back->SetEnabled(false);
  engine.Frame(kDt);
  EXPECT_EQ(rig->outsideControls, hub);
  EXPECT_TRUE(back->Enabled());
  EXPECT_FALSE(around->Enabled());
  EXPECT_FALSE(around->entity().ActiveSelf());
  // The start and the first follow step both run within that one frame, so the starting roll of 25
  // has already been replaced by its tenth.
  EXPECT_NEAR(rig->currentTargetAngle, 2.5f, 1e-3f) << "the first frame's roll rule: 25 / 10";
  // Switched on again by someone else: the next frame turns it off once more.
  around->entity().SetActive(true);
  around->SetEnabled(true);
  engine.Frame(kDt);
  EXPECT_FALSE(around->entity().ActiveSelf());
}

TEST_F(ChaseRig, FollowsBehindWithSmoothedHeadingAndHeightAndSetsPitchAndRoll) {
  // This frame uses up the start, so the next one measures a single follow step from the poses set
  // below.
  engine.Frame(kDt);
  // The target turned to heading 90 and lifted; the camera starts at heading 0, height 1.
  target->transform().SetPositionAndRotation({10, 3, 20}, Quat::Euler(0, 90, 30));
  Cam().SetPositionAndRotation({10, 1, 14}, Quat::Euler(20, 0, 0));
  engine.Frame(kDt);
  // The heading covers 3 * dt = 0.05 of the way, from 0 to 4.5 degrees. The height covers 2 * dt =
  // 1/30 of the way from 1 to 5 (target 3 plus rig height 2), giving about 1.133.
  const float angle = LerpAngle(0, 90, kDt * 3);
  const float h = Lerp(1, 3 + 2, kDt * 2);
  // The place is 6 units back along the eased heading: x = 10 - 6 sin 4.5 = 9.53 and z = 20 - 6
  // cos 4.5 = 14.02. The camera's own earlier x and z play no part; only its height and heading
  // carry over between frames.
  const Vec3 want = Vec3{10, 3, 20} - (Quat::Euler(0, angle, 0) * Vec3::Forward()) * 6;
  EXPECT_NEAR(Cam().Position().x, want.x, 1e-3f);
  EXPECT_NEAR(Cam().Position().z, want.z, 1e-3f);
  EXPECT_NEAR(Cam().Position().y, h, 1e-3f) << "the height is eased, not the horizontal place";
  const Vec3 e = Cam().EulerAngles();
  EXPECT_NEAR(e.x, 20, 1e-2f) << "pitch = height x 10";
  EXPECT_NEAR(e.y, angle, 1e-2f);
  EXPECT_NEAR(e.z, 3, 1e-2f) << "roll 30 gives 3";
  // Horizontally exactly `dist` from the target whatever the lag.
  Vec3 d = Cam().Position() - target->transform().Position();
  EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), 6, 1e-3f);
}

TEST_F(ChaseRig, HeadingTakesTheShorterWayRoundAndALongFrameLandsOnTheTarget) {
  engine.Frame(kDt);
  target->transform().SetPositionAndRotation({0, 0, 0}, Quat::Euler(0, 10, 0));
  Cam().SetRotation(Quat::Euler(20, 350, 0));
  engine.Frame(kDt);
  const float y = Cam().EulerAngles().y;
  // The short way from 350 to 10 is 20 degrees, and 0.05 of it is 1, so the camera should stand at
  // 351.
  EXPECT_NEAR(DeltaAngle(350, y), 20 * kDt * 3, 1e-2f) << "through 0, not back round 180";
  // The longest frame the engine runs (1/3 s): t = 1 for the heading, 2/3 for the height.
  target->transform().SetPositionAndRotation({0, 4, 0}, Quat::Euler(0, 200, 0));
  // Read before the long frame, since the height eases from here towards 4 + 2 = 6.
  const float y0 = Cam().Position().y;
  engine.Frame(1.0 / 3);
  EXPECT_NEAR(DeltaAngle(Cam().EulerAngles().y, 200), 0, 1e-2f);
  EXPECT_NEAR(Cam().Position().y, y0 + (6 - y0) * 2 / 3, 1e-3f);
}

TEST_F(ChaseRig, ThrottleOfTheHubWidensTheView) {
  back->fieldOfView = 60;
  hub->Vertical = 1;
  for (int i = 0; i < 30; ++i) engine.Frame(kDt);
  // Half a second at a net 10 degrees a second (20 from the throttle less 10 of drift) adds 5.
  EXPECT_NEAR(back->fieldOfView, 65, 0.3f);
}

TEST(ChaseRigStart, WithoutTheHubOrTheTargetItDoesNotStart) {
  // cameraTarget stays unset in both passes, so with the hub present the missing target alone must
  // stop the rig. Engine and log are new each time, so an error from the first pass can't satisfy
  // the second.
  for (bool withHub : {false, true}) {
    Engine engine;
    LogCapture log;
    if (withHub) engine.CreateEntity("gameScenario")->AddComponent<controlHub>();
    Entity* e = engine.CreateEntity("PlayerCam");
    auto* cam = e->AddComponent<Camera>();
    auto* rig = e->AddComponent<camSwitcher>();
    rig->backCamera = Ref<Camera>(cam);
    engine.Frame(kDt);
    EXPECT_FALSE(rig->Enabled()) << "hub " << withHub;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "camSwitcher")) << "hub " << withHub;
  }
}

// ---- C cycles the tagged cameras

TEST(CameraCycle, KeyCGoesThroughTheTaggedCamerasAndBackToTheFirst) {
  for (int count : {2, 3}) {
    Engine engine;
    engine.Service<InputService>().Attach(engine);
    std::vector<Camera*> cams;
    for (int i = 0; i < count; ++i) {
      Entity* e = engine.CreateEntity("Cam" + std::to_string(i));
      e->SetTag("MainCamera");
      cams.push_back(e->AddComponent<Camera>());
      // Only the first camera starts enabled, to agree with the cycle's starting index of 0.
      cams.back()->SetEnabled(i == 0);
    }
    engine.CreateEntity("Untagged")->AddComponent<Camera>();
    auto* sw = engine.CreateEntity("gameScenario")->AddComponent<KestrelCameraSwitcher>();
    // The switcher gathers its cameras in this frame, so they must be created and tagged before
    // it.
    engine.Frame(kDt);
    ASSERT_EQ(sw->cameras.size(), size_t(count)) << "only the tagged ones";
    for (int press = 1; press <= count; ++press) {
      // Press and release get a frame each, so that every round is a new key press and not one
      // held key.
      engine.Service<InputService>().QueueKey(Key::C, true);
      engine.Frame(kDt);
      engine.Service<InputService>().QueueKey(Key::C, false);
      engine.Frame(kDt);
      // The last press wraps round: with three cameras the presses show 1, 2 and then 0.
      const int shown = press % count;
      EXPECT_EQ(sw->actCamera, shown);
      for (int i = 0; i < count; ++i)
        EXPECT_EQ(cams[size_t(i)]->Enabled(), i == shown) << count << " cameras, press " << press;
    }
  }
}

TEST(CameraCycle, ACameraDestroyedSinceTheStartIsPassedOver) {
  Engine engine;
  engine.Service<InputService>().Attach(engine);
  std::vector<Camera*> cams;
  for (int i = 0; i < 3; ++i) {
    Entity* e = engine.CreateEntity("Cam" + std::to_string(i));
    e->SetTag("MainCamera");
    cams.push_back(e->AddComponent<Camera>());
  }
  auto* sw = engine.CreateEntity("gameScenario")->AddComponent<KestrelCameraSwitcher>();
  engine.Frame(kDt);
  Destroy(&cams[1]->entity());
  engine.Frame(kDt);
  // The destroyed camera keeps its slot and the index still steps through it: 1, 2, 0, 1. The
  // fourth step leaves index 0, so that camera must be off again.
  for (int press = 0; press < 4; ++press) sw->Next();
  EXPECT_EQ(sw->actCamera, 1);
  EXPECT_FALSE(cams[0]->Enabled());
}

// ---- the orbits

TEST(Orbits, TargetRotateTurnsEitherWayAtTheSameSpeedAndKeepsItsDistance) {
  for (bool clockwise : {true, false}) {
    Engine engine;
    Entity* centre = engine.CreateEntity("Centre");
    centre->transform().SetPosition({1, 0, 1});
    auto* orbit = engine.CreateEntity("Orbiter")->AddComponent<TargetRotate>();
    orbit->target = Ref<Entity>(centre);
    orbit->clockwise = clockwise;
    orbit->faceTarget = true;
    orbit->transform().SetPosition({1, 0, 4});  // 3 away; the orbit keeps 5
    // Step is called directly, without an engine frame, to give it a whole second at once. The
    // offset starts along +z, heading 0, and clockwise ends at about (2.5, 0, 4.33) from the
    // centre.
    orbit->Step(1);                             // 30 degrees
    Vec3 off = orbit->transform().Position() - centre->transform().Position();
    EXPECT_NEAR(off.Length(), 5, 1e-4f);
    const float heading = std::atan2(off.x, off.z) * kRad2Deg;
    EXPECT_NEAR(heading, clockwise ? 30 : -30, 1e-3f) << "clockwise " << clockwise;
    const Vec3 look = orbit->transform().Forward();
    EXPECT_NEAR(Dot(look, off.Normalized() * -1), 1, 1e-4f) << "faces the centre";
    // Uneven steps, another 77.7 degrees in all, show that the radius does not creep as turns add
    // up.
    for (int i = 0; i < 7; ++i) orbit->Step(0.37f);
    EXPECT_NEAR((orbit->transform().Position() - Vec3{1, 0, 1}).Length(), 5, 1e-4f);
  }
}

TEST(Orbits, TargetRotateWithoutTargetWarnsEveryFrameAndStaysPut) {
  Engine engine;
  LogCapture log;
  auto* orbit = engine.CreateEntity("Orbiter")->AddComponent<TargetRotate>();
  orbit->transform().SetPosition({2, 0, 0});
  for (int i = 0; i < 3; ++i) engine.Frame(kDt);
  // One warning per frame: unlike the chase rig, this component is not switched off by a missing
  // target.
  EXPECT_EQ(log.Count("Target not assigned!"), 3);
  EXPECT_NEAR(orbit->transform().Position().x, 2, 1e-6f);
}

TEST(Orbits, ShowcaseTurnsAboutItsPointOnceInEighteenSeconds) {
  Engine engine;
  Entity* point = engine.CreateEntity("Point");
  point->transform().SetPosition({0, 0, 5});
  auto* show = engine.CreateEntity("Stand")->AddComponent<showcasecam>();
  show->rotationPoint = Ref<Entity>(point);
  show->transform().SetPosition({0, 1, 0});
  // 360 degrees in 18 seconds is 20 a second, or a third of a degree a frame. After 540 frames the
  // stand has gone from 5 in front of the point to 5 behind it, z = 10. The wider tolerances leave
  // room for the error of that many small turns.
  for (int i = 0; i < 60 * 9; ++i) engine.Frame(kDt);  // half a turn
  EXPECT_NEAR(show->transform().Position().x, 0, 2e-2f);
  EXPECT_NEAR(show->transform().Position().z, 10, 2e-2f);
  EXPECT_NEAR(show->transform().Position().y, 1, 1e-4f);
  EXPECT_NEAR(show->transform().EulerAngles().y, 180, 0.2f) << "the orientation turns too";
}

// ---- the aiming rig

class FakeStick : public Component, public AimStickSource {
 public:
  KM_COMPONENT(FakeStick)
  void VisitFields(FieldVisitor&) override {}
  float StickHorizontal() const override { return h; }
  float StickVertical() const override { return v; }
  // Plain values the test sets between frames in place of a real stick.
  float h = 0, v = 0;
};

TEST(AimRig, PitchNeverPassesTheLimitAndTheRigFollowsItsTarget) {
  Engine engine;
  Entity* bar = engine.CreateEntity("ShootBar");
  // The rig finds its stick through this tag during the first frame, so the tagged entity and its
  // stick component must exist before then.
  bar->SetTag("ShootBar");
  auto* stick = bar->AddComponent<FakeStick>();
  Entity* player = engine.CreateEntity("Player");
  Entity* rigEntity = engine.CreateEntity("Rig");
  Entity* pivot = engine.CreateEntity("Pivot", rigEntity);
  auto* rig = rigEntity->AddComponent<CameraHandle>();
  rig->Pivot = Ref<Entity>(pivot);
  rig->currentTarget = Ref<Entity>(player);
  engine.Frame(kDt);
  ASSERT_EQ(rig->joystick, stick);
  player->transform().SetPosition({3, 0, 7});
  stick->v = -1;  // stick down: pitch up by 3 a frame
  stick->h = 0.5f;
  // Pitch gains 3 a frame, 15 in five; half a stick sideways turns the rig 1.5 a frame, 7.5 in
  // five. Frame length does not enter into either.
  for (int i = 0; i < 5; ++i) engine.Frame(kDt);
  EXPECT_NEAR(rig->pivotClamp, 15, 1e-4f);
  EXPECT_NEAR(rig->transform().EulerAngles().y, 7.5f, 1e-3f) << "per frame, not per second";
  EXPECT_NEAR((rig->transform().Position() - Vec3{3, 0, 7}).Length(), 0, 1e-5f);
  // Fifty more frames would reach 165 without the limit, so the value must rest at 35. The pitch
  // goes on the child pivot while the turn goes on the rig itself.
  for (int i = 0; i < 50; ++i) engine.Frame(kDt);
  EXPECT_FLOAT_EQ(rig->pivotClamp, 35);
  EXPECT_NEAR(pivot->transform().LocalEulerAngles().x, 35, 1e-3f);
  stick->v = 1;
  // The way back would run to -115, which tests the lower limit as well.
  for (int i = 0; i < 50; ++i) engine.Frame(kDt);
  EXPECT_FLOAT_EQ(rig->pivotClamp, -35);
}

TEST(AimRig, WithoutTheShootBarItDoesNotStart) {
  Engine engine;
  LogCapture log;
  auto* rig = engine.CreateEntity("Rig")->AddComponent<CameraHandle>();
  engine.Frame(kDt);
  EXPECT_FALSE(rig->Enabled());
  // Pivot and currentTarget are unset here too, so the tag's name in the error is what ties the
  // stop to the absent stick.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ShootBar"));
}

}  // namespace
}  // namespace km::game
