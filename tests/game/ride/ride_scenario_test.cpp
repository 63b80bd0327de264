// The scenario commands a tester checks a ride with: expect-field and set-field on any
// registered field, expect-time-scale, expect-ride-choice, and press / release with a finger
// number, so two held buttons are two fingers.
#include "engine/core/scenario.h"
#include "engine/physics/collider.h"
#include "game/ride/ride_gauges.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

// Plays short command scripts against Level1 and checks both the result and the words of the
// failure message. Play hands the script the fixture's Frame, so script time runs in steps of 1/60
// s on the same engine the test inspects, and what one script changes is still there for the next.
// ExpectFailure wants a failed result and a given piece of its message, which makes the wording
// part of what is tested. The last test uses no script: it steps two ride worlds side by side to
// show that they stay apart.
class RideScenario : public RideTest {
 protected:
  void SetUp() override { ASSERT_NE(Load("Level1"), nullptr); }
  ScenarioResult Play(const std::string& script) {
    return RunScenario(script, "ride.txt", engine, [this] { Frame(); });
  }
  // Fails the test unless the script fails with a message containing `what`.
  void ExpectFailure(const std::string& script, const std::string& what) {
    ScenarioResult r = Play(script);
    EXPECT_FALSE(r.ok) << script;
    EXPECT_NE(r.message.find(what), std::string::npos) << script << "\n" << r.message;
  }
};

TEST_F(RideScenario, ExpectFieldReadsAnyRegisteredFieldWithinATolerance) {
  ScenarioResult r = Play(
      "expect-field Motorcycle KestrelMotorcycleController pointSayisi 2\n"
      "expect-field Motorcycle KestrelMotorcycleController oyunaktif true\n"
      "press Canvas/GamePanel/Controls/AccelBtn\n"
      "seconds 2\n"
      "expect-field Canvas/GamePanel GamePanel motorInput 1\n"
      "expect-field Motorcycle KestrelMotorcycleController motorInput 1\n");
  ASSERT_TRUE(r.ok) << r.message;
  const float speed = bike->Speed;
  ASSERT_GT(speed, 20);
  // The tolerance is 0.5, so a value 0.4 away passes and the one 0.6 away below fails. Both
  // compare with a speed read once while the throttle is still pressed, so checking a field must
  // not advance the ride.
  EXPECT_TRUE(Play(fmt::format("expect-field Motorcycle KestrelMotorcycleController Speed {} 0.5\n", speed + 0.4f)).ok);
  ExpectFailure(fmt::format("expect-field Motorcycle KestrelMotorcycleController Speed {} 0.5\n", speed + 0.6f),
                "to be ");
  ExpectFailure("expect-field Motorcycle KestrelMotorcycleController pointSayisi 3\n",
                "expected KestrelMotorcycleController.pointSayisi on 'Motorcycle' to be 3, saw 2");
  // Field names are matched by case: Speed exists, speed does not.
  ExpectFailure("expect-field Motorcycle KestrelMotorcycleController speed 1\n", "has no field 'speed'");
  ExpectFailure("expect-field Motorcycle GamePanel motorInput 1\n", "has no component GamePanel");
  ExpectFailure("expect-field Nowhere GamePanel motorInput 1\n", "no entity at 'Nowhere'");
  // The last number is the tolerance, and a negative one is refused as a mistake in the script.
  ExpectFailure("expect-field Motorcycle KestrelMotorcycleController Speed 1 -1\n", "must not be negative");
}

TEST_F(RideScenario, SetFieldWritesThroughTheRegistryAndTheRideFollows) {
  // The quotes keep the list, which has spaces in it, together as one value.
  ScenarioResult r = Play(
      "set-field Motorcycle KestrelMotorcycleController pointSayisi 1\n"
      "expect-field Motorcycle KestrelMotorcycleController pointSayisi 1\n"
      "set-field Motorcycle KestrelMotorcycleController highSpeedSteerAngle 2.5\n"
      "set-field Motorcycle KestrelMotorcycleController gearSpeed \"[-1, 15, 30]\"\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(bike->pointSayisi, 1);
  EXPECT_FLOAT_EQ(bike->highSpeedSteerAngle, 2.5f);
  EXPECT_EQ(bike->gearSpeed, (std::vector<float>{-1, 15, 30}));
  // The first checkpoint now finishes the level.
  bike->OnTriggerEnter(*engine.FindWithTag("Finish")->GetComponent<Collider>());
  // The level starts with two checkpoints to pass. Ending at the first one shows that the ride's
  // rules read the written value.
  EXPECT_TRUE(bike->isOver);
  // The word is not a number, so the write is refused; the check at the end confirms that the
  // field still holds 1.
  ExpectFailure("set-field Motorcycle KestrelMotorcycleController pointSayisi many\n", "set-field: ");
  ExpectFailure("set-field Motorcycle KestrelMotorcycleController nothing 1\n", "has no field 'nothing'");
  EXPECT_EQ(bike->pointSayisi, 1) << "a refused value changes nothing";
}

TEST_F(RideScenario, ExpectTimeScaleFollowsThePauseDialog) {
  // A whole second is played at time scale 0, so the script's seconds cannot depend on the stopped
  // game time, and the resume button has to answer a tap while the ride stands still.
  ScenarioResult r = Play(
      "expect-time-scale 1\n"
      "tap Canvas/GamePanel/Controls/PauseBtn\n"
      "expect-time-scale 0\n"
      "seconds 1\n"
      "tap Canvas/PausePanel/Form/ResumeBtn\n"
      "expect-time-scale 1\n");
  ASSERT_TRUE(r.ok) << r.message;
  ExpectFailure("expect-time-scale 0.5\n", "expected the time scale 0.5, saw 1");
}

TEST_F(RideScenario, ExpectRideChoiceReadsTheStoredLevelAndMode) {
  ASSERT_TRUE(Play("ride-choice 4 1\nexpect-ride-choice 4 1\n").ok);
  // The two failing checks differ from the stored choice in one part each, first the level and
  // then the mode, so neither part can be ignored in the comparison.
  ExpectFailure("expect-ride-choice 5 1\n", "expected the ride choice level 5 mode 1, saw level 4 mode 1");
  ExpectFailure("expect-ride-choice 4 0\n", "saw level 4 mode 1");
}

TEST_F(RideScenario, TwoHeldButtonsAreTwoFingers) {
  // A release names the finger that pressed. Lifting finger 2 returns the steering to 0 while
  // finger 1 keeps the throttle at 1.
  ScenarioResult r = Play(
      "press Canvas/GamePanel/Controls/AccelBtn 1\n"
      "press Canvas/GamePanel/Controls/LeftBtn 2\n"
      "expect-field Canvas/GamePanel GamePanel steerInput -1\n"
      "release Canvas/GamePanel/Controls/LeftBtn 2\n"
      "frames 3\n"
      "expect-field Canvas/GamePanel GamePanel steerInput 0\n"
      "expect-field Canvas/GamePanel GamePanel motorInput 1\n"  // the throttle finger still holds
      "release Canvas/GamePanel/Controls/AccelBtn 1\n"
      "expect-field Canvas/GamePanel GamePanel motorInput 0\n");
  ASSERT_TRUE(r.ok) << r.message;
  // Ten is the first number past the allowed range.
  ExpectFailure("press Canvas/GamePanel/Controls/AccelBtn 10\n", "a finger is numbered 0 to 9");
}

// Two rides in one process, each on its own engine: the commands, the read-outs and the
// outcome of one never reach the other.
TEST(RideRecords, TwoEnginesInOneProcessShareNoRideState) {
  RideWorld a;
  a.Load("Level1");
  RideWorld b;
  b.Load("Level1");
  ASSERT_TRUE(a.bike && b.bike);
  // Compares addresses, not contents: two fresh records could hold equal values and still be one
  // shared object.
  ASSERT_NE(&a.Commands(), &b.Commands());
  a.Commands().motorInput = 1;
  // The frames alternate, so anything written to shared state by one ride would be met by the
  // other within the same two seconds.
  for (int i = 0; i < 120; ++i) a.Frame(), b.Frame();
  EXPECT_GT(a.bike->Speed, 20);
  EXPECT_EQ(b.bike->motorInput, 0);
  EXPECT_LT(b.bike->Speed, 1);
  EXPECT_GT(RideGauges::Of(a.engine).speedKmh, 20);
  EXPECT_LT(RideGauges::Of(b.engine).speedKmh, 1);
  // A crash on one: its lost panel opens two seconds later, the other ride runs on.
  a.bike->OnTriggerEnter(*a.engine.FindWithTag("Engel2")->GetComponent<Collider>());
  // 150 frames are 2.5 s, half a second more than the lost panel's delay.
  for (int i = 0; i < 150; ++i) a.Frame(), b.Frame();
  auto lostShown = [](RideWorld& w) {
    // Looks the panel up through the given world's engine, because UIManager::Instance() takes no
    // engine and could not say which ride is meant. A panel that is not found counts as not shown.
    BasePanel* p = w.engine.Service<UIManager>().Find("LostPanel");
    return p && p->entity().ActiveSelf();
  };
  EXPECT_TRUE(lostShown(a));
  EXPECT_FALSE(lostShown(b)) << "the other ride's outcome reached this one";
  // The second bike must still be riding, not merely lack a panel.
  EXPECT_TRUE(b.bike->oyunaktif);
}

}  // namespace
}  // namespace km::game::testing
