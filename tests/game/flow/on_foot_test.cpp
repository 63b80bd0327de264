// The on-foot scene from the shipped assets: the runner on its course (slopes, steps,
// falls, the jump from its curve, a long random walk), the look controller and the
// keyboard walker.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/flow/fist_player_controller.h"
#include "game/flow/on_foot_scene.h"
#include "game/flow/player_control.h"
#include "game/flow/run_player_controller.h"
#include "tests/game/flow/flow_fixture.h"

namespace km::game {
namespace {

constexpr double kStep = 0.02;  // one physics step per frame

class OnFoot : public testing::FlowTest {
 protected:
  void SetUp() override {
    // As in the program, where the input service is attached at start-up.
    engine.Service<InputService>().Attach(engine);
    Load("OnFootScene");
    runner = RunPlayerController::instance;
    ASSERT_NE(runner, nullptr);
    Steps(20);  // settles on the ground
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kStep);
  }
  InputService& Keys() { return engine.Service<InputService>(); }
  // Puts the runner at `at` (feet), facing +z, and lets it settle.
  void Place(Vec3 at) {
    runner->transform().SetPositionAndRotation(at, Quat{});
    runner->FullSpeed = 0;
    Steps(30);
  }
  Vec3 Feet() const { return runner->transform().Position(); }
  float Rest() const { return runner->_cha->skinWidth; }  // feet above the ground, standing

  RunPlayerController* runner = nullptr;
};

TEST_F(OnFoot, TheSceneShowsTheFirstSkinAndTheRunnerStands) {
  ASSERT_EQ(runner->_players.size(), 3u);
  EXPECT_TRUE(runner->_players[0]->ActiveInHierarchy());
  EXPECT_FALSE(runner->_players[1]->ActiveInHierarchy());
  EXPECT_FALSE(runner->_players[2]->ActiveInHierarchy());
  ASSERT_TRUE(runner->anim);
  EXPECT_EQ(&runner->anim->entity(), runner->_players[0].Get());
  EXPECT_TRUE(runner->PlayerOnTheGrounded);
  EXPECT_EQ(runner->anim->CurrentState(), "Stand");
  EXPECT_NEAR(runner->CenterHeight, runner->_cha->height / 2, 1e-6f);
  ASSERT_TRUE(runner->_cam);
  EXPECT_EQ(runner->_cam->Name(), "CamPivot") << "the main camera's grandparent";
  EXPECT_TRUE(runner->moveJoystick);
  // Stick released on flat ground: it stands, its fall speed stays 0.
  Vec3 before = Feet();
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    ASSERT_EQ(runner->FullSpeed, 0) << "step " << i;
  }
  EXPECT_NEAR((Feet() - before).Length(), 0, 1e-4f);
  EXPECT_NEAR(Feet().y, Rest(), 0.01f);
}

TEST_F(OnFoot, TheOutfitButtonShowsTheNextSkinWithItsAnimator) {
  auto* scene = engine.Find("Scene")->GetComponent<OnFootScene>();
  ASSERT_NE(scene, nullptr);
  Click(scene->skinBtn.Get());
  EXPECT_EQ(runner->currentPlayerId, 1);
  EXPECT_FALSE(runner->_players[0]->ActiveInHierarchy());
  EXPECT_TRUE(runner->_players[1]->ActiveInHierarchy());
  EXPECT_EQ(&runner->anim->entity(), runner->_players[1].Get());
}

// Up the course's slope of 25°, the stair of 20 cm steps, not up its slope of 58°.
TEST_F(OnFoot, UpWhatItCanClimbAndStoppedByWhatItCannot) {
  struct Case {
    const char* what;
    float x;
    float top;  // m, the height it ends at
    int steps;  // of running toward it (5 m/s), short of running off the top's far side
  } cases[] = {{"gentle slope", -8, 8 * std::sin(25 * kDeg2Rad), 150},
               {"stair", 0, 1.2f, 120},
               {"steep slope", 8, 0, 200}};
  for (const Case& c : cases) {
    Place({c.x, 0.1f, 2});
    Keys().QueueKey(Key::W, true);
    Steps(c.steps);
    Keys().QueueKey(Key::W, false);
    Steps(30);
    EXPECT_NEAR(Feet().y, c.top + Rest(), 0.03f) << c.what << " z " << Feet().z;
    if (c.top == 0) EXPECT_LT(Feet().z, 6.5f) << c.what << ": held at its foot";
    else EXPECT_GT(Feet().z, 12.2f) << c.what << ": at the top";
  }
}

TEST_F(OnFoot, OnGroundTooSteepItSlidesDown) {
  // Halfway up the steep slope (58°, from z 6), facing it, stick released.
  float along = 2.5f;
  Vec3 on{8, along * std::sin(58 * kDeg2Rad) + 0.3f, 6 + along * std::cos(58 * kDeg2Rad) - 0.6f};
  runner->transform().SetPositionAndRotation(on, Quat{});
  Steps(150);
  EXPECT_NEAR(Feet().y, Rest(), 0.02f) << "at the foot of the slope";
  EXPECT_LT(Feet().z, 6.0f);
  EXPECT_TRUE(runner->PlayerOnTheGrounded);
  EXPECT_EQ(runner->FullSpeed, 0);
}

TEST_F(OnFoot, OffALedgeTheFallSpeedGrowsByGravityEachStep) {
  Place({0, 1.3f, 15.5f});  // on the stair's landing, 1.2 m up, its far edge at z 16.2
  ASSERT_NEAR(Feet().y, 1.2f + Rest(), 0.02f);
  Keys().QueueKey(Key::W, true);
  float last = 0;
  int falling = 0;
  bool landed = false;
  for (int i = 0; i < 100 && !landed; ++i) {
    Steps(1);
    if (!runner->PlayerOnTheGrounded) {
      ++falling;
      EXPECT_NEAR(runner->FullSpeed - last, -9.8f * kStep, 1e-4f) << "step " << i;
    } else if (falling > 0) {
      landed = true;
    }
    last = runner->FullSpeed;
  }
  Keys().QueueKey(Key::W, false);
  EXPECT_TRUE(landed);
  EXPECT_GT(falling, 10);
  Steps(2);
  EXPECT_EQ(runner->FullSpeed, 0) << "standing again";
  EXPECT_NEAR(Feet().y, Rest(), 0.02f);
}

TEST_F(OnFoot, TheJumpsHeightAndLengthComeFromItsCurve) {
  // A jump that shoots up, hangs near the top and drops faster than it rose; it lands
  // before its clock runs out.
  runner->JumpCurve = Curve({{0, 1.4f, -1, -1}, {0.4f, 0.15f, -2, -2}, {1, -1.6f, -4, -4}});
  runner->JumpHeigh = 4;
  runner->JumpTime = 1.1f;
  // The expected flight from the curve alone: up while the curve is above 0, back down
  // where its integral returns to 0.
  // The integral of the curve, accumulated by a fine trapezoid rule.
  double peakT = 0, landT = 0, best = 0, h = 0;
  const int n = 100000;
  const double dt = 1.0 / n;
  for (int i = 0; i < n && landT == 0; ++i) {
    double t = i * dt;
    double next = h + 0.5 * (runner->JumpCurve.Evaluate(float(t)) + runner->JumpCurve.Evaluate(float(t + dt))) * dt;
    if (next > best) best = next, peakT = t + dt;
    if (next < 0 && h >= 0) landT = t + dt * h / (h - next);  // back to 0 within this slice
    h = next;
  }
  ASSERT_GT(landT, peakT);
  ASSERT_LT(landT, 1) << "the test's curve lands within its clock";
  const double height = runner->JumpHeigh * runner->JumpTime * best;
  const double length = runner->MoveSpeed * runner->JumpTime * landT;

  Place({10, 0.1f, -30});  // open ground ahead
  Keys().QueueKey(Key::W, true);
  Steps(25);  // up to speed on flat ground
  const float rest = Feet().y;
  runner->ButtonJump();
  Vec3 takeoff = Feet();
  float peak = rest;
  double landZ = 0;
  for (int i = 0; i < 200 && landZ == 0; ++i) {
    Vec3 before = Feet();
    Steps(1);
    Vec3 now = Feet();
    peak = std::max(peak, now.y);
    if (i > 0 && now.y <= rest + 1e-4f && before.y > rest + 1e-4f) {
      // The step that met the ground: where its asked move crossed the ground's height.
      Vec3 m = runner->_moveMent;
      double f = (before.y - rest) / -m.y;
      landZ = before.z + f * m.z;
    }
  }
  Keys().QueueKey(Key::W, false);
  ASSERT_NE(landZ, 0) << "it landed";
  EXPECT_NEAR(peak - rest, height, 0.01) << "height (curve: " << height << " m)";
  EXPECT_NEAR(landZ - takeoff.z, length, 0.01) << "length (curve: " << length << " m)";
}

TEST_F(OnFoot, JumpingTwiceOrInTheAirIsRefused) {
  runner->ButtonJump();
  EXPECT_TRUE(runner->CharInJump);
  EXPECT_EQ(log.Count("跳跃"), 1);
  Steps(5);
  runner->ButtonJump();
  EXPECT_TRUE(log.Contains("在空中，不能跳跃")) << "off the ground";
  float timer = runner->Timer;
  Steps(1);
  EXPECT_GT(runner->Timer, timer) << "the first jump runs on";
  EXPECT_EQ(runner->anim->CurrentState(), "Jump");
  // Back on the ground before the jump's clock ends: a second jump is refused.
  runner->PlayerOnTheGrounded = true;
  runner->ButtonJump();
  EXPECT_TRUE(log.Contains("在跳跃中，不能多段跳"));
  // The whole jump: JumpTime 0.8 s of steps, then it stands in its standing pose.
  int steps = 0;
  while (runner->CharInJump && steps < 500) Steps(1), ++steps;
  EXPECT_NEAR((steps + 6) * kStep, runner->JumpTime, 3 * kStep);
  Steps(2);
  EXPECT_TRUE(runner->PlayerOnTheGrounded);
  EXPECT_EQ(runner->anim->CurrentState(), "Stand") << "landed: the jump's pose ends";
}

TEST_F(OnFoot, MoveToFreezesTheRunnerAndPutsItThere) {
  runner->MoveTo({5, 0.1f, -10});
  EXPECT_TRUE(RunPlayerController::DontMove);
  Keys().QueueKey(Key::W, true);
  Vec3 before = Feet();
  Steps(4);  // 0.08 s: frozen where it was
  EXPECT_NEAR((Feet() - before).Length(), 0, 1e-5f);
  Steps(2);  // past 0.1 s: there, still frozen
  EXPECT_NEAR((Feet() - Vec3{5, 0.1f, -10}).Length(), 0, 1e-5f);
  EXPECT_TRUE(RunPlayerController::DontMove);
  Steps(6);  // past 0.2 s: free
  EXPECT_FALSE(RunPlayerController::DontMove);
  Steps(10);
  Keys().QueueKey(Key::W, false);
  EXPECT_GT(Feet().z, -10 + 0.5f) << "running again";
}

// Random stick directions and jumps all over the course for five minutes of steps: the
// ground under the runner is always under its feet.
TEST_F(OnFoot, ALongRandomWalkNeverFallsThroughTheGround) {
  Random rng(2112);
  Joystick* stick = runner->moveJoystick.Get();
  ASSERT_NE(stick, nullptr);
  int through = 0, jumps = 0;
  Key keys[] = {Key::W, Key::A, Key::S, Key::D};
  bool held[4] = {};
  for (int step = 0; step < 15000; ++step) {
    if (step % 25 == 0)
      for (int k = 0; k < 4; ++k) {
        bool on = rng.Range(0.0f, 1.0f) < 0.35f;
        if (on != held[k]) Keys().QueueKey(keys[k], on), held[k] = on;
      }
    if (rng.Range(0.0f, 1.0f) < 0.02f && runner->PlayerOnTheGrounded && !runner->CharInJump) {
      runner->ButtonJump();
      ++jumps;
    }
    // Kept on the course's ground.
    Vec3 p = Feet();
    if (std::fabs(p.x) > 40 || p.z < -35 || p.z > 24) runner->transform().SetPosition({0, 0.1f, 0});
    Steps(1);
    p = Feet();
    auto hit = Physics::Raycast(p + Vec3{0, runner->CenterHeight, 0}, Vec3::Down(), 100);
    if (!hit || hit->point.y > p.y + 0.02f) ++through;
  }
  EXPECT_EQ(through, 0);
  EXPECT_GT(jumps, 50);
}

TEST_F(OnFoot, TheAimingStickTurnsThePivotCappedPerFrameAndNeverRolls) {
  auto* look = engine.Find("CamPivot")->GetComponent<FistPlayerController>();
  ASSERT_NE(look, nullptr);
  look->rotateSpeed = 100;
  look->maxPitch = 89;
  Transform& t = engine.Find("CamPivot")->transform();
  auto pitch = [&] {
    float x = t.LocalEulerAngles().x;
    return x > 180 ? x - 360 : x;
  };
  float before = pitch();
  Keys().QueueKey(Key::K, true);  // fully down
  engine.Frame(1.0 / 60.0);
  EXPECT_NEAR(pitch() - before, 35, 0.01f) << "capped at 35 degrees in a frame";
  Steps(10);
  EXPECT_NEAR(pitch(), 89, 0.01f) << "never past straight down";
  Keys().QueueKey(Key::K, false);
  look->rotateSpeed = 2;
  Keys().QueueKey(Key::L, true);
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_NEAR(t.LocalEulerAngles().z, 0, 0.01f);
  Keys().QueueKey(Key::L, false);
}

TEST_F(OnFoot, TabSwapsToTheKeyboardWalkerThatKeepsToTheGround) {
  auto* scene = engine.Find("Scene")->GetComponent<OnFootScene>();
  Keys().QueueKey(Key::Tab, true);
  engine.Frame(1.0 / 60.0);
  Keys().QueueKey(Key::Tab, false);
  ASSERT_TRUE(scene->WalkerInUse());
  Entity* walker = engine.Find("Walker");
  ASSERT_TRUE(walker && walker->ActiveInHierarchy());
  EXPECT_FALSE(runner->entity().ActiveInHierarchy());
  auto* control = walker->GetComponent<PlayerControl>();
  engine.Frame(1.0 / 60.0);  // its start
  EXPECT_EQ(control->walk, 4);
  struct Case {
    bool shift;
    float speed;
  } cases[] = {{false, 4}, {true, 4 * 1.8f}};
  for (const Case& c : cases) {
    walker->transform().SetPositionAndRotation({10, 0.1f, -40}, Quat{});
    if (c.shift) Keys().QueueKey(Key::LeftShift, true);
    Keys().QueueKey(Key::W, true);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);  // the axis is up to speed
    float z0 = walker->transform().Position().z;
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
    float z1 = walker->transform().Position().z;
    Keys().QueueKey(Key::W, false);
    Keys().QueueKey(Key::LeftShift, false);
    engine.Frame(1.0 / 60.0);
    EXPECT_NEAR(z1 - z0, c.speed, 0.05f) << (c.shift ? "running" : "walking");
    EXPECT_NEAR(walker->transform().Position().y, 0.0f, 0.06f) << "on the ground";
  }
}

}  // namespace
}  // namespace km::game
