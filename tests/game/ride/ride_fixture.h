#pragma once
// A ride scene from the shipped assets on a headless engine, and the test autopilot that
// rides a course's racing line by writing the ride's commands record, as any input device.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "engine/ui/event_system.h"
#include "game/panels/game_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ride/ride_commands.h"
#include "game/ride/motorcycle_controller.h"
#include "game/ride/ride_effects.h"
#include "game/ui/ui_manager.h"

namespace km::game::testing {

// One run of the game with the shipped assets and an in-memory progress store.
class RideWorld {
 public:
  RideWorld() {
    Prefs::UseMemory();
    Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
  }
  virtual ~RideWorld() = default;

  // Loads the scene and runs its first frame; fails the test when the bike is missing.
  KestrelMotorcycleController* Load(const std::string& scene) {
    engine.LoadScene(scene);
    engine.ApplyPendingSceneLoad();
    Frame();
    bike = engine.FindObjectOfType<KestrelMotorcycleController>();
    display = UIManager::Instance().GetPanel<GamePanel>();
    EXPECT_NE(bike, nullptr) << scene;
    EXPECT_NE(display, nullptr) << scene;
    return bike;
  }
  void Frame() { engine.Frame(1.0 / 60.0); }
  // The ride's commands record: what the bike reads every physics step.
  RideCommands& Commands() { return RideCommands::Of(engine); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(double s) { Frames(int(std::lround(s * 60))); }

  // Presses or releases one of the display's buttons through the UI event system, as a
  // finger of its own; the event reaches the button at the next frame's input stage.
  void Hold(TouchButton* button, bool down, int finger) {
    auto& ui = engine.Service<UiEventSystem>();
    Vec2 c = button->GetComponent<UiRect>()->ScreenCenter();
    if (down) ui.PointerDown(finger, c);
    else ui.PointerUp(finger, c);
  }

  Engine engine;
  LogCapture log;
  KestrelMotorcycleController* bike = nullptr;
  GamePanel* display = nullptr;
};

class RideTest : public ::testing::Test, public RideWorld {};

// Rides the course's racing line: steers for a point ahead on the line and holds the
// throttle or the brake to keep the line's speed. It only writes the commands record, with
// the buttons' values (-1, 0, +1).
class Autopilot {
 public:
  Autopilot(RideWorld& t, KestrelMotorcycleController& b, const RideCourse& c)
      : test_(t), bike_(b), course_(c) {}

  void Step() {
    Vec3 p = bike_.transform().Position();
    const auto& pts = course_.points;
    // Progress along the line never goes back.
    size_t best = index_;
    float bestD = 1e9f;
    for (size_t i = index_; i < std::min(pts.size(), index_ + 30); ++i) {
      float d = Flat(pts[i] - p).Length();
      if (d < bestD) bestD = d, best = i;
    }
    index_ = best;
    float look = std::max(5.0f, bike_.Speed / 3.6f * 0.55f);
    size_t target = index_;
    while (target + 1 < pts.size() && Flat(pts[target] - p).Length() < look) ++target;
    Vec3 to = bike_.transform().InverseTransformDirection(Flat(pts[target] - p));
    // Steer on the yaw rate: the rate wanted grows with the heading error; a button is held
    // while the bike turns slower than that, which keeps it from weaving at speed.
    float angle = std::atan2(to.x, to.z);
    float wanted = std::clamp(angle * 2.5f, -1.2f, 1.2f);
    float rate = bike_.rigid->AngularVelocity().y;
    int steer = rate < wanted - 0.08f ? 1 : rate > wanted + 0.08f ? -1 : 0;
    float want = course_.speeds[std::min(target, course_.speeds.size() - 1)];
    int motor = bike_.Speed < want - 2 ? 1 : bike_.Speed > want + 8 ? -1 : 0;
    Apply(steer, motor);
  }
  bool AtEnd() const { return index_ + 1 >= course_.points.size(); }
  size_t Index() const { return index_; }
  // Lets go of every button it holds.
  void Release() { Apply(0, 0); }

 private:
  static Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
  void Apply(int steer, int motor) {
    RideCommands& c = test_.Commands();
    c.steerInput = float(steer);
    c.motorInput = float(motor);
  }
  RideWorld& test_;
  KestrelMotorcycleController& bike_;
  const RideCourse& course_;
  size_t index_ = 0;
};

// The state that matters after a ride, hashed bit for bit.
inline uint64_t StateHash(const KestrelMotorcycleController& b) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  };
  auto f = [&](float v) { mix(&v, sizeof v); };
  auto v3 = [&](Vec3 v) { f(v.x), f(v.y), f(v.z); };
  v3(b.rigid->Position());  // the simulated pose: the entity shows the drawn one
  Quat q = b.rigid->Rotation();
  f(q.x), f(q.y), f(q.z), f(q.w);
  v3(b.rigid->Velocity());
  v3(b.rigid->AngularVelocity());
  f(b.Speed), f(b.EngineRPM), f(b.metre), f(b.horizontalLean), f(b.verticalLean);
  f(b.RotationValue1), f(b.RotationValue2);
  f(b.FrontWheelCollider->rpm()), f(b.RearWheelCollider->rpm());
  mix(&b.currentGear, sizeof b.currentGear);
  mix(&b.gecilenpointSayisi, sizeof b.gecilenpointSayisi);
  return h;
}

// How a ride ended: the outcome, the checkpoints and the time taken.
struct RideResult {
  std::string level;
  bool ended = false, won = false, lineRanOut = false;
  int passed = 0, needed = 0;
  double seconds = 0;
  uint64_t endHash = 0;  // the bike's state (StateHash) in the frame the ride ended
  std::string Describe() const {
    std::string how = !ended ? "was still running" : won ? "was won" : "ended in a crash";
    std::string out = level + " " + how + " after " + std::to_string(seconds) + " s, passed " +
                      std::to_string(passed) + " of " + std::to_string(needed) + " checkpoints";
    if (!won && lineRanOut)
      out += " (the racing line ran out before the last checkpoint: the level cannot be won)";
    return out;
  }
};

// Rides the loaded level with the autopilot until the ride ends, the racing line runs out
// (and 3 s more), or `limit` seconds pass. `beforeFrame`, when given, runs before each frame
// with the frame's number (a test's extra input).
inline RideResult RideThrough(RideWorld& w, const std::string& level, double limit,
                              const std::function<void(int)>& beforeFrame = {}) {
  RideResult r;
  r.level = level;
  auto* course = w.engine.FindObjectOfType<RideCourse>();
  if (!w.bike || !w.display || !course || course->points.size() < 2) return r;
  Autopilot pilot(w, *w.bike, *course);
  int frames = 0, afterEnd = 0;
  const int maxFrames = int(limit * 60);
  while (frames < maxFrames && w.bike->oyunaktif && afterEnd < 180) {
    pilot.Step();
    if (beforeFrame) beforeFrame(frames);
    w.Frame();
    ++frames;
    if (pilot.AtEnd()) ++afterEnd;
  }
  r.endHash = StateHash(*w.bike);
  pilot.Release();
  r.lineRanOut = afterEnd > 0;
  r.ended = !w.bike->oyunaktif;
  r.won = r.ended && w.bike->isOver;
  r.passed = w.bike->gecilenpointSayisi;
  r.needed = w.bike->pointSayisi;
  r.seconds = frames / 60.0;
  return r;
}

}  // namespace km::game::testing
