// The rider's per-frame work on Level1's bike: what a frame runs for it (the lean from the
// chassis, EditorIK's evaluation with its IK pass, and the frame's own evaluation after the
// updates), with the handlebar turning so the hands' goals move; the two-bone solver alone;
// and IKLimb's solve through its axis-correction frames.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/alloc_counter.h"
#include "engine/anim/humanoid_animator.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/ride/editor_ik.h"
#include "game/ride/ik_limb.h"
#include "game/ride/rider_body.h"

namespace km::game {
namespace {

void BM_RiderIkFrame(benchmark::State& state) {
  Prefs::UseMemory();
  Resources::SetRoots({KM_ASSET_DIR});
  Engine engine;
  LogCapture quiet;
  engine.SetBuildList(LoadBuildList());
  InstallSceneBuilder(engine);
  engine.LoadScene("Level1");
  engine.ApplyPendingSceneLoad();
  for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 60);
  Entity* rider = engine.Find("Motorcycle/Chassis/Rider");
  Entity* bar = engine.Find("Motorcycle/Chassis/Handlebar");
  Entity* chassis = engine.Find("Motorcycle/Chassis");
  if (!rider || !bar || !chassis) {
    state.SkipWithError("no rider on Level1's bike");
    return;
  }
  auto* anim = rider->GetComponent<HumanoidAnimator>();
  auto* ik = rider->GetComponent<EditorIK>();
  auto* lean = rider->GetComponent<RiderLean>();
  const Quat barRest = bar->transform().LocalRotation();
  const Quat chassisRest = chassis->transform().LocalRotation();
  float t = 0;
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    t += 1.0f / 60;
    bar->transform().SetLocalRotation(barRest * Quat::Euler(0, 12 * std::sin(t * 2), 0));
    chassis->transform().SetLocalRotation(chassisRest * Quat::Euler(0, 0, 20 * std::sin(t)));
    lean->OnUpdate();
    ik->OnUpdate();    // EditorIK: evaluated with no time passing
    anim->Evaluate();  // the frame's evaluation after the updates
    benchmark::DoNotOptimize(anim->skeleton().Bone(HumanBone::LeftHand).LocalRotation());
  }
}
BENCHMARK(BM_RiderIkFrame);

void BM_TwoBoneSolve(benchmark::State& state) {
  const Vec3 root{0, 1.3f, 0.1f}, mid{0.2f, 1.1f, 0.2f}, end{0.25f, 1.05f, 0.5f};
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    const Vec3 target{0.27f + 0.05f * std::sin(t), 1.07f, 0.55f + 0.05f * std::cos(t)};
    benchmark::DoNotOptimize(SolveTwoBone(root, mid, end, target, {0.5f, 0.9f, 0}));
  }
}
BENCHMARK(BM_TwoBoneSolve);

void BM_IKLimbSolve(benchmark::State& state) {
  Engine engine;
  Entity* shoulder = engine.CreateEntity("Shoulder");
  Entity* upper = engine.CreateEntity("UpperArm", shoulder);
  Entity* fore = engine.CreateEntity("Forearm", upper);
  fore->transform().SetLocalPosition({0.3f, -0.02f, 0.04f});
  Entity* hand = engine.CreateEntity("Hand", fore);
  hand->transform().SetLocalPosition({0.25f, -0.03f, 0.02f});
  Entity* target = engine.CreateEntity("Target");
  Entity* elbow = engine.CreateEntity("Elbow");
  elbow->transform().SetPosition({0.25f, -0.5f, 0.1f});
  auto* ik = engine.CreateEntity("ArmIK")->AddComponent<IKLimb>();
  ik->upperArm = Ref<Entity>(upper);
  ik->forearm = Ref<Entity>(fore);
  ik->hand = Ref<Entity>(hand);
  ik->target = Ref<Entity>(target);
  ik->elbowTarget = Ref<Entity>(elbow);
  ik->IsEnabled = true;
  engine.Frame(1.0 / 60);
  float t = 0;
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    t += 0.01f;
    target->transform().SetPosition({0.3f + 0.1f * std::sin(t), -0.1f, 0.3f});
    ik->OnLateUpdate();
  }
}
BENCHMARK(BM_IKLimbSolve);

}  // namespace
}  // namespace km::game
