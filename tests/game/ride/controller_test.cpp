// The motorcycle controller on a real level: the drivetrain inside the physics step, the
// wheel visuals, the lean, the bike choice and a level that lacks what the bike needs.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

// A failed assertion in SetUp makes GoogleTest skip the test body, so the tests below can use bike
// and display without checking that the level loaded.
class Controller : public RideTest {
 protected:
  void SetUp() override { ASSERT_NE(Load("Level1"), nullptr); }
  // Holds throttle until the bike is at `kmh`.
  void RideUpTo(float kmh) {
    Hold(display->accelBtn.Get(), true, 21);
    // The cap of 600 frames ends the wait even if the speed is not reached, so a caller cannot
    // take the speed for granted. The throttle is still held on return.
    for (int i = 0; i < 600 && bike->Speed < kmh; ++i) Frame();
  }
};

TEST_F(Controller, ReadsTheCommandsRecordEveryStep) {
  Commands().motorInput = 1;
  Commands().steerInput = -1;
  Frame();
  EXPECT_EQ(bike->motorInput, 1);
  EXPECT_EQ(bike->steerInput, -1);
  EXPECT_LT(bike->FrontWheelCollider->steerAngle, 0) << "left is a negative steer angle";
  EXPECT_GT(bike->RearWheelCollider->motorTorque, 0);
}

TEST_F(Controller, AHiddenDisplayStaysGoneAndLeavesNoCommandHeld) {
  Hold(display->accelBtn.Get(), true, 21);
  Frames(10);
  ASSERT_EQ(bike->motorInput, 1);
  // The test never releases the button itself, so the zero motorInput below can only come from
  // hiding the panel. The steps that follow must read the commands without asking the UI manager
  // to create the panel again.
  UIManager::Instance().HidePanel<GamePanel>();
  Seconds(2);
  EXPECT_EQ(UIManager::Instance().Find("GamePanel"), nullptr) << "the bike's steps make no panel";
  EXPECT_FALSE(log.Contains("GamePanel cannot be made"));
  EXPECT_EQ(bike->motorInput, 0) << "hiding the display let go of the throttle";
  EXPECT_EQ(Commands().motorInput, 0);
}

TEST_F(Controller, AcceleratesFromZeroToHundredInThreeToSixSeconds) {
  // Touching an object tagged Engel ends the ride, which would stop the run before 100 km/h.
  for (Entity* e : engine.FindAllWithTag("Engel")) Destroy(e);  // a clear straight
  Hold(display->accelBtn.Get(), true, 21);
  int frames = 0;
  while (bike->Speed < 100 && frames < 600) Frame(), ++frames;
  EXPECT_GE(frames / 60.0, 3.0);
  EXPECT_LE(frames / 60.0, 6.0);
  EXPECT_GE(bike->currentGear, 2) << "the gearbox shifted on the way";
}

TEST_F(Controller, AGearChangeHoldsTheTorqueItStartedWithForHalfASecond) {
  Hold(display->accelBtn.Get(), true, 21);
  // The throttle alone brings on the first change here, so the torque captured below is the one
  // the gearbox itself started with.
  for (int i = 0; i < 600 && !bike->changingGear; ++i) Frame();
  ASSERT_TRUE(bike->changingGear);
  int gear = bike->currentGear;
  float held = bike->RearWheelCollider->motorTorque;
  float speedAtStart = bike->Speed;
  // 28 frames are 0.467 s, still inside the change; the 3 frames after the loop bring it to 0.517
  // s, past the end. The torque is compared exactly because it is held, not recalculated.
  for (int i = 0; i < 28; ++i) {  // just under 0.5 s
    Frame();
    ASSERT_TRUE(bike->changingGear) << i;
    EXPECT_EQ(bike->RearWheelCollider->motorTorque, held) << i;
  }
  EXPECT_GT(bike->Speed, speedAtStart) << "the bike kept pulling through the change";
  Frames(3);
  EXPECT_FALSE(bike->changingGear);
  EXPECT_EQ(bike->currentGear, gear + 1);
}

TEST_F(Controller, UpshiftStartsOnlyAboveTheShiftPoint) {
  bike->oyunaktif = false;  // keep the engine step from rewriting the rpm
  // The comparison is strict: exactly 500 below the maximum starts nothing, half a revolution more
  // does. The second call can start a change only because the first one left none running.
  bike->EngineRPM = bike->MaxEngineRPM - 500;
  bike->ShiftGears();
  EXPECT_FALSE(bike->changingGear);
  bike->EngineRPM = bike->MaxEngineRPM - 499.5f;
  bike->ShiftGears();
  EXPECT_TRUE(bike->changingGear);
}

TEST_F(Controller, DownshiftsFollowTheTableAndAnEmptyTableNeverShiftsDown) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty table" : "level table");
    if (empty) bike->gearSpeed.clear();
    RideUpTo(30);
    Hold(display->accelBtn.Get(), false, 21);
    bike->currentGear = 4;  // far too high a gear for 30 km/h: the rpm falls below 1500
    // 90 frames are 1.5 s, enough for the rpm to fall and for the half-second change to complete.
    Frames(90);
    if (empty) EXPECT_EQ(bike->currentGear, 4);
    else EXPECT_LT(bike->currentGear, 4);
  }
}

// The target is the last table index whose speed is strictly below the bike's. With {-1, 20, 40,
// 60}, 50 km/h passes -1, 20 and 40 and gives gear 2, while 40 km/h fails at 40 itself and gives
// gear 1. The -1 entry keeps gear 0 reachable at standstill.
TEST_F(Controller, ADownshiftEngagesTheHighestGearWhoseTableSpeedLiesBelowTheSpeed) {
  struct Case {
    int from;
    float kmh;
    int engaged;
  } cases[] = {
      {5, 50, 2},  // above 40, below 60
      {5, 40, 1},  // a threshold itself is not below the speed
      {5, 10, 0},
      {5, 75, 3},
      {1, 75, 3},  // the table alone decides, even above the gear engaged
  };
  bike->gearSpeed = {-1, 20, 40, 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "gear " << c.from << " at " << c.kmh << " km/h");
    // A running change refuses a new one, so the previous case has to be finished before the next
    // is set up.
    ASSERT_FALSE(bike->changingGear);
    bike->currentGear = c.from;
    bike->Speed = c.kmh;
    // 499 above the minimum is just inside the range that calls for a downshift. ShiftGears is
    // called directly, before a frame can overwrite the speed and rpm set here.
    bike->EngineRPM = bike->MinEngineRPM + 499;
    bike->ShiftGears();
    ASSERT_TRUE(bike->changingGear);
    EXPECT_EQ(bike->currentGear, c.from) << "the gear changes only after the wait";
    // Half a second of physics steps (counted in steps, so alike at any frame rate).
    int frames = 0;
    // Fixed time is measured instead of frames because the wait is counted in physics steps; the
    // frame limit only keeps a stuck change from looping forever.
    double from = engine.time().fixedTime;
    while (bike->changingGear && frames < 60) Frame(), ++frames;
    EXPECT_NEAR(engine.time().fixedTime - from, 0.5, 1e-6) << "half a second";
    EXPECT_EQ(bike->currentGear, c.engaged);
  }
}

TEST_F(Controller, OneGearChangeRunsAtATimeAndEngagesItsOneTarget) {
  // No shifts of the gearbox's own in between: the rpm held mid-range, no downshift table.
  bike->oyunaktif = false;
  bike->EngineRPM = 3000;
  bike->gearSpeed.clear();
  bike->ChangingGear(2);
  ASSERT_TRUE(bike->changingGear);
  // One refused request is above the running target and one below it, so neither direction may
  // replace gear 2.
  bike->ChangingGear(4);  // refused: a change is running
  bike->ChangingGear(1);
  int frames = 0;
  double from = engine.time().fixedTime;
  while (bike->changingGear && frames < 60) Frame(), ++frames;
  EXPECT_NEAR(engine.time().fixedTime - from, 0.5, 1e-6);
  EXPECT_EQ(bike->currentGear, 2);
  // A queued change would need half a second, so one further second is enough to expose it.
  Frames(60);
  EXPECT_EQ(bike->currentGear, 2) << "no change was left waiting";
}

TEST_F(Controller, TheBodyNeverRollsAndItsCentreOfMassFollowsTheMarker) {
  RigidBody& body = *bike->rigid;
  EXPECT_TRUE(body.FreezeRotationZ());
  EXPECT_FALSE(body.FreezeRotationX());
  EXPECT_FALSE(body.FreezeRotationY());
  EXPECT_EQ(body.MaxAngularVelocity(), 2);
  EXPECT_TRUE(body.UseGravity());

  // The frozen rotation alone holds the roll through bends, bumps and jumps: the controller
  // never touches the body's pose.
  auto* course = engine.FindObjectOfType<RideCourse>();
  ASSERT_NE(course, nullptr);
  Autopilot pilot(*this, *bike, *course);
  float worstRoll = 0, worstTurn = 0;
  Quat last = bike->transform().Rotation();
  for (int i = 0; i < 600 && bike->oyunaktif; ++i) {
    pilot.Step();
    Frame();
    // DeltaAngle wraps the Euler angle, so a roll of 359.99 degrees counts as 0.01 and not as
    // nearly a full turn.
    worstRoll = std::max(worstRoll, std::fabs(DeltaAngle(bike->transform().EulerAngles().z, 0)));
    // The turn is recorded because a bike standing still would also show no roll; the check on
    // worstTurn proves that the ride really moved the body.
    worstTurn = std::max(worstTurn, Angle(bike->transform().Rotation(), last));
    last = bike->transform().Rotation();
  }
  pilot.Release();
  EXPECT_LT(worstRoll, 0.01f);
  EXPECT_GT(worstTurn, 0.1f) << "the ride turned and pitched";

  // A marker moved during the ride takes effect at the next frame, scaled by the root.
  bike->transform().SetLocalScale({2, 1.5f, 0.5f});
  bike->COM->transform().SetLocalPosition({0.1f, 0.4f, -0.2f});
  Frame();
  Vec3 com = body.CenterOfMass();
  EXPECT_NEAR((com - Vec3{0.2f, 0.6f, -0.1f}).Length(), 0, 1e-5f);
}

TEST_F(Controller, ThePedalCrankTurnsWithTheSpeedNotTheDistance) {
  Entity* crank = engine.CreateEntity("Crank");
  bike->pedal = Ref<Entity>(crank);
  bike->oyunaktif = false;
  // Sets a speed, aligns once and returns the crank's rotation. No frame runs in between, so the
  // speed given is the one WheelAlign sees.
  auto at = [&](float kmh) {
    bike->Speed = kmh;
    bike->WheelAlign();
    return crank->transform().Rotation();
  };
  Quat still = at(0);
  // The crank stands at 51 degrees per km/h, so 0.5 gives 25.5 and 2 gives 102. The angle between
  // two rotations never exceeds 180 degrees, so a case of 4 km/h (204 degrees) would read as 156.
  struct Case { float kmh, degrees; } cases[] = {{0.5f, 25.5f}, {1, 51}, {2, 102}};
  for (auto c : cases) {
    Quat q = at(c.kmh);
    // Aligning twice at one speed must give the same rotation; a crank that added up its turns
    // would have moved on by the second call.
    EXPECT_NEAR(Angle(q, at(c.kmh)), 0, 1e-3f) << c.kmh << ": a steady speed holds the crank";
    EXPECT_NEAR(Angle(q, still), c.degrees, 0.5f) << c.kmh;
  }
  EXPECT_NEAR(Angle(at(0), still), 0, 1e-3f) << "slowing down turns the crank back";
}

TEST_F(Controller, SteerLockWithTheDefaultsIsTwentyTwoAndAHalfDegreesAtFortyKmh) {
  // The lock runs linearly from 40 degrees at standstill to 5 at 80 km/h. At 40 km/h it is
  // halfway: 40 - 35 * 0.5 = 22.5, and full steer input passes that on to the wheel.
  bike->SteerAngle = bike->defsteerAngle = 40;
  bike->highSpeedSteerAngle = 5;
  bike->highSpeedSteerAngleAtSpeed = 80;
  Commands().steerInput = 1;
  bike->rigid->SetVelocity(bike->transform().Forward() * (40 / 3.6f));
  // The steps are called by hand so that they work on exactly the velocity set above, before
  // physics can change it.
  bike->Inputs();
  bike->EngineStep();
  EXPECT_NEAR(bike->SteerAngle, 22.5f, 1e-3f);
  EXPECT_NEAR(bike->FrontWheelCollider->steerAngle, 22.5f, 1e-3f);
}

TEST_F(Controller, HoldingBrakeBrakesUntilTheBikeRollsBackThenReversesSlowly) {
  Hold(display->barkeBtn.Get(), true, 21);
  Frame();
  EXPECT_TRUE(bike->brakingNow);
  EXPECT_FALSE(bike->reversing) << "standing still is not rolling backwards";
  EXPECT_EQ(bike->RearWheelCollider->brakeTorque, bike->Brake);
  // Brake is still held from above, and the speeds are backward ones. At 5 km/h the reverse torque
  // of -300 drives the bike; at 15 km/h it is already rolling back too fast and gets no torque,
  // though it still counts as reversing.
  struct Case { float kmh; float torque; } cases[] = {{5, -300}, {15, 0}};
  for (auto c : cases) {
    bike->rigid->SetVelocity(bike->transform().Forward() * -(c.kmh / 3.6f));
    bike->Inputs();
    bike->EngineStep();
    bike->Braking();
    EXPECT_TRUE(bike->reversing) << c.kmh;
    EXPECT_FALSE(bike->brakingNow) << c.kmh;
    EXPECT_EQ(bike->RearWheelCollider->motorTorque, c.torque) << c.kmh;
    EXPECT_EQ(bike->RearWheelCollider->brakeTorque, 0) << c.kmh;
  }
}

TEST_F(Controller, StandsStillWithoutWobbleWhenNothingIsPressed) {
  // The first three seconds let the suspension settle, so only drift after that is measured.
  Seconds(3);
  Vec3 p = bike->transform().Position();
  Quat q = bike->transform().Rotation();
  Seconds(3);
  EXPECT_LT((bike->transform().Position() - p).Length(), 0.01f);
  EXPECT_LT(Angle(bike->transform().Rotation(), q), 0.2f);
  EXPECT_LT(bike->Speed, 0.1f);
}

TEST_F(Controller, WheelSpinAdvancesSixDegreesPerRpmEverySecond) {
  float before = bike->RotationValue1;
  bike->oyunaktif = false;
  for (int i = 0; i < 60; ++i) {
    // 2 * pi rad/s is one turn a second, or 60 rpm. At 6 degrees per rpm that is 360 degrees a
    // second, so each of the 60 calls adds one frame's share of 6 degrees. The omega is set again
    // before each call to keep the rate constant.
    bike->FrontWheelCollider->State().omega = 2 * kPi;  // 60 rpm
    bike->WheelAlign();
  }
  EXPECT_NEAR(bike->RotationValue1 - before, 360.0f, 0.05f);
}

TEST_F(Controller, WheelsSitOnTheGroundHangInTheAirAndIgnoreTheBikesOwnColliders) {
  WheelCollider& front = *bike->FrontWheelCollider;
  Entity& wheel = *bike->FrontWheelTransform;
  Vec3 origin = front.transform().TransformPoint(front.center);
  Vec3 up = front.transform().Up();
  // The ray starts at the wheel's rest centre and reaches as far as the tyre can at full
  // suspension travel. On a hit the wheel centre lies one radius above the contact point.
  auto hit = Physics::Raycast(origin, -up, front.radius + front.suspensionDistance);
  ASSERT_TRUE(hit);
  bike->WheelAlign();
  EXPECT_NEAR((wheel.transform().Position() - (hit->point + up * front.radius)).Length(), 0, 1e-4f);

  // A collider of the bike's own layer under the wheel: the wheel stays where it was.
  Entity* own = engine.CreateEntity("OwnPart");
  own->SetLayer(Layers::kBike);
  own->transform().SetPosition(origin - up * 0.2f);
  own->transform().SetLocalScale({1, 0.05f, 1});
  own->AddComponent<BoxCollider>();
  // The frame lets the new collider take part in physics before the wheel is aligned again; the
  // frame after Destroy does the same for its removal.
  Frame();
  // A position the alignment could not produce serves as a marker: if the wheel is still there
  // afterwards, WheelAlign did not write to it.
  wheel.transform().SetPosition({7, 7, 7});
  bike->WheelAlign();
  EXPECT_NEAR((wheel.transform().Position() - Vec3{7, 7, 7}).Length(), 0, 1e-4f);
  Destroy(own);
  Frame();

  // Lifted off the ground: the wheel hangs at the full suspension travel.
  bike->transform().SetPosition(bike->transform().Position() + Vec3{0, 5, 0});
  Frame();
  // The origin and up vector are read again because the bike was lifted and has since moved for a
  // frame.
  origin = front.transform().TransformPoint(front.center);
  up = front.transform().Up();
  bike->WheelAlign();
  EXPECT_NEAR((wheel.transform().Position() - (origin - up * front.suspensionDistance)).Length(), 0,
              1e-4f);
}

TEST_F(Controller, ChassisLeanStaysWithinItsBoundsAndFollowsTheYawRate) {
  bike->oyunaktif = false;
  // A gain this large drives both leans into their limits, 50 sideways and 10 lengthwise. The
  // second yaw direction starts from the opposite limit, so the 120 calls also have to carry the
  // lean across the whole range.
  bike->chassisHorizontalLean = 1000;
  bike->chassisVerticalLean = 1000;
  for (float yaw : {2.0f, -2.0f}) {
    for (int i = 0; i < 120; ++i) {
      bike->rigid->SetVelocity(bike->transform().Forward() * 10);
      bike->rigid->SetAngularVelocity({1.5f, yaw, 0});
      bike->Lean();
      ASSERT_LE(std::fabs(bike->horizontalLean), 50.0f);
      ASSERT_LE(std::fabs(bike->verticalLean), 10.0f);
    }
    EXPECT_EQ(bike->horizontalLean, yaw > 0 ? -50.0f : 50.0f) << "rolling forwards leans into the turn";
  }
  // With the default gain 4: +1 rad/s of yaw drives the lean towards -4 rolling forwards, +4 backwards.
  bike->chassisHorizontalLean = 4;
  for (float forward : {10.0f, -10.0f}) {
    // The lean approaches its target gradually, so many calls are needed before it is within 0.01.
    // The target is the gain times the yaw rate, 4 * 1, negative when rolling forwards.
    for (int i = 0; i < 300; ++i) {
      bike->rigid->SetVelocity(bike->transform().Forward() * forward);
      bike->rigid->SetAngularVelocity(bike->transform().Up() * 1.0f);
      bike->Lean();
    }
    EXPECT_NEAR(bike->horizontalLean, forward > 0 ? -4.0f : 4.0f, 0.01f);
  }
}

// The stored number counts from 0 while the models count from 1, so a stored 2 shows bike3, which
// is shown[2].
struct BikeChoice {
  int stored;
  bool shown[4];
};

class BikeChoiceTest : public RideTest, public ::testing::WithParamInterface<BikeChoice> {};

TEST_P(BikeChoiceTest, TheStoredBikeIsTheOneShown) {
  // The choice is read when the level starts, so it has to be stored before Load.
  Prefs::SetInt("CurrentBikeNum", GetParam().stored);
  ASSERT_NE(Load("Level1"), nullptr);
  Entity* models[4] = {bike->bike1.Get(), bike->bike2.Get(), bike->bike3.Get(), bike->bike4.Get()};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(models[i]->ActiveSelf(), GetParam().shown[i]) << "bike" << i + 1;
  EXPECT_TRUE(log.Contains("初始化自行车模型"));
}

INSTANTIATE_TEST_SUITE_P(
    Stored, BikeChoiceTest,
    ::testing::Values(BikeChoice{0, {true, false, false, false}}, BikeChoice{2, {false, false, true, false}},
                      BikeChoice{3, {false, false, false, true}},
                      // out of range: the models stay as the level has them
                      BikeChoice{4, {true, false, false, false}}, BikeChoice{-1, {true, false, false, false}}));

TEST_F(RideTest, ALevelMissingWhatTheBikeNeedsIsAClearErrorAndTheBikeStaysInert) {
  namespace fs = std::filesystem;
  struct Case {
    std::vector<std::string> erased;  // controller fields left out of the level
    bool keepsBody = true;            // false: the bike's rigid body is left out as well
  } cases[] = {
      {{"COM", "meter"}},
      // The wheel-slip effect is set up at the start from the wheel colliders.
      {{"FrontWheelCollider"}},
      {{"RearWheelCollider", "engineTorqueCurve"}},
      {{}, false},
  };
  std::ifstream in(std::string(KM_ASSET_DIR) + "/Scenes/Level4.json");
  // Parsed once and copied for each case, so fields erased for one case are present again in the
  // next.
  const nlohmann::json original = nlohmann::json::parse(in);
  // The process id keeps test processes running at the same time from writing to each other's
  // level.
  fs::path dir = fs::temp_directory_path() / ("km-ride-missing-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Scenes");
  // The temporary folder comes first so that its Level4.json is found ahead of the real one, while
  // other assets still come from the usual folders.
  Resources::SetRoots({dir.string(), KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  for (const Case& c : cases) {
    std::vector<std::string> expected = c.erased;
    // The error names the controller's field, rigid, although what is removed from the level is
    // the RigidBody component.
    if (!c.keepsBody) expected.insert(expected.begin(), "rigid");
    SCOPED_TRACE(::testing::PrintToString(expected));
    nlohmann::json scene = original;
    for (auto& root : scene["entities"]) {
      if (root["name"] != "Motorcycle") continue;
      auto& comps = root["components"];
      for (auto& comp : comps)
        if (comp["type"] == "KestrelMotorcycleController")
          for (const std::string& f : c.erased) comp["fields"].erase(f);
      if (!c.keepsBody)
        comps.erase(std::remove_if(comps.begin(), comps.end(),
                                   [](const nlohmann::json& j) { return j["type"] == "RigidBody"; }),
                    comps.end());
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the level is loaded.
    std::ofstream(dir / "Scenes/Level4.json") << scene.dump();
    // The cases share one file name, so a cached copy would bring back the previous case's level.
    // The log is cleared for the same reason: an old error must not satisfy this case.
    Resources::ClearCache();
    log.Clear();
    engine.LoadScene("Level4");
    // LoadScene only requests the level; applying it here makes the new objects available straight
    // away.
    engine.ApplyPendingSceneLoad();
    display = UIManager::Instance().GetPanel<GamePanel>();
    ASSERT_NE(display, nullptr);
    // With the throttle on for a second, zero torque and zero speed show that the bike is inert
    // and not merely idle.
    Commands().motorInput = 1;
    Seconds(1);
    for (const std::string& f : expected)
      EXPECT_TRUE(log.Contains(LogLevel::Error, "Level4: the motorcycle 'Motorcycle' has no '" + f + "'"))
          << f;
    auto* b = engine.FindObjectOfType<KestrelMotorcycleController>();
    ASSERT_NE(b, nullptr);
    // The rear wheel collider is one of the fields left out, so the reference is empty in that
    // case and there is no torque to check.
    if (WheelCollider* rear = b->RearWheelCollider.Get()) {
      EXPECT_EQ(rear->motorTorque, 0) << "no drive from an incomplete bike";
    }
    EXPECT_EQ(b->Speed, 0);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace km::game::testing

namespace km::game::testing {
namespace {

TEST_F(Controller, TheWheelSlipEffectRidesAlongWithBothWheels) {
  ASSERT_FALSE(bike->WheelSlipTemplate.Empty());
  // This must be an assertion that stops the test, since the entries are indexed next: 0 belongs
  // to the front wheel and 1 to the rear.
  ASSERT_EQ(bike->WheelParticles.size(), 2u);
  Entity* front = bike->WheelParticles[0].Get();
  Entity* rear = bike->WheelParticles[1].Get();
  ASSERT_TRUE(front && rear);
  EXPECT_EQ(front->Name(), "WheelDust(Clone)");
  // Being a child of the wheel collider's entity is what makes the effect follow the wheel; the
  // position check below rules out an offset from it.
  EXPECT_EQ(front->Parent(), &bike->FrontWheelCollider->entity());
  EXPECT_EQ(rear->Parent(), &bike->RearWheelCollider->entity());
  EXPECT_NEAR((front->transform().Position() - bike->FrontWheelCollider->transform().Position()).Length(), 0,
              1e-4f);
}

}  // namespace
}  // namespace km::game::testing
