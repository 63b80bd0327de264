// The ghost of a level's best ride: where the best ride was at each step, drawn between steps
// as the player's bike is, translucent, without colliders, with the bike model it was ridden
// on; it does not change the player's ride, and it fades out after its ride has ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/physics/collider.h"
#include "game/replay/best_rides.h"
#include "game/replay/ghost_ride.h"
#include "tests/game/replay/replay_fixture.h"

namespace km::game::testing {
namespace {

using replay::GhostRide;
using replay::ReplayFile;

GhostRide* AddGhost(RideWorld& w, const ReplayFile& file) {
  auto* g = w.engine.CreateEntity("GhostRide")->AddComponent<GhostRide>();
  g->SetRide(file);
  return g;
}

// The player plays the best ride's own commands while its ghost rides: at every frame rate the
// ghost is where the player's bike is drawn, and the player's ride ends as recorded (nothing
// of the ghost touched it, though the two share every place on the way).
TEST(Ghost, ShowsTheBestRideWhereItWasAtEveryStepAndFrameRate) {
  ReplayFile file = RecordAutopilot("Level3", 40);
  ASSERT_EQ(file.outcome, replay::Outcome::Won);
  ASSERT_EQ(file.poses.size(), file.steps);
  for (double frameTime : {1.0 / 30, 1.0 / 60, 1.0 / 144}) {
    SCOPED_TRACE(frameTime);
    RideWorld w;
    auto& session = replay::ReplaySession::Of(w.engine);
    LoadArmed(w, file.level, [&] { session.StartPlaying(file); });
    GhostRide* ghost = AddGhost(w, file);
    int frames = 0;
    float worst = 0;
    for (double t = 0; t < 60 && !session.Finished(); t += frameTime, ++frames) {
      w.engine.Frame(frameTime);
      // Within the first step the player's bike is drawn from its spawn pose, which the
      // recording does not hold: the ghost stands at its pose after that step (2 mm on).
      if (!ghost->Built() || session.StepsTaken() < 2) continue;
      worst = std::max(worst, (ghost->transform().Position() - w.bike->transform().Position()).Length());
      // Side by side with the player's own bike it keeps out of the way.
      ASSERT_LT(ghost->Alpha(), 0.01f) << "frame " << frames;
    }
    ASSERT_TRUE(session.Finished());
    EXPECT_TRUE(session.Result().matched) << session.Result().message;
    EXPECT_TRUE(ghost->Built());
    EXPECT_LT(worst, 1e-4f) << "the ghost left the player's drawn pose by " << worst << " m";
  }
}

struct Folder {
  Folder() {
    std::string pattern = ::testing::TempDir() + "km-ghost-XXXXXX";
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// Rides `level` from its kept best, holding still for `wait` seconds first, then on the
// autopilot; `each` sees every frame.
RideResult LateRide(RideWorld& w, const std::string& folder, const std::string& level, double wait,
                    bool ghosts, const std::function<void()>& each = {}) {
  replay::BestRides::Of(w.engine).SetFolder(folder);
  replay::BestRides::Of(w.engine).SetGhosts(ghosts);
  w.Load(level);
  for (int i = 0; i < int(wait * 60); ++i) {
    w.Frame();
    if (each) each();
  }
  RideResult r;
  auto* course = w.engine.FindObjectOfType<RideCourse>();
  Autopilot pilot(w, *w.bike, *course);
  for (int i = 0; i < 60 * 60 && w.bike->oyunaktif; ++i) {
    pilot.Step();
    w.Frame();
    if (each) each();
  }
  r.won = !w.bike->oyunaktif && w.bike->isOver;
  r.endHash = StateHash(*w.bike);
  return r;
}

TEST(Ghost, ALaterRideSeesTheBestAheadAsATranslucentBikeWithoutColliders) {
  Folder dir;
  {  // The best: the autopilot from the first step, kept in the folder.
    RideWorld w;
    replay::BestRides::Of(w.engine).SetFolder(dir.path);
    w.Load("Level1");
    ASSERT_TRUE(RideThrough(w, "Level1", 45).won);
    w.Frame();
  }
  auto best = replay::LoadReplay(dir.path + "/Level1.kmreplay");
  ASSERT_TRUE(best.file) << best.error;

  RideWorld w;
  GhostRide* ghost = nullptr;
  float shownAlpha = 0, lastAlpha = -1;
  bool playerRidingAfterGhostEnded = false;
  RideResult late = LateRide(w, dir.path, "Level1", 1.5, true, [&] {
    if (!ghost) ghost = w.engine.FindObjectOfType<GhostRide>();
    if (!ghost) return;
    shownAlpha = std::max(shownAlpha, ghost->Alpha());
    lastAlpha = ghost->Alpha();
    if (replay::ReplaySession::Of(w.engine).StepsTaken() > best.file->steps + 60 && w.bike->oyunaktif)
      playerRidingAfterGhostEnded = true;
  });
  ASSERT_NE(ghost, nullptr) << "a ride of a level with a kept best has its ghost";
  EXPECT_TRUE(late.won);
  // Ahead of the player, it was shown at its full translucency, and gone a second after the
  // end of its ride while the player still rode.
  EXPECT_FLOAT_EQ(shownAlpha, GhostRide::kAlpha);
  EXPECT_TRUE(playerRidingAfterGhostEnded);
  EXPECT_EQ(lastAlpha, 0.0f);

  // Meshes only: translucent, casting no shadow, and nothing a body could hit.
  ASSERT_GT(ghost->Parts().size(), 10u);
  for (const auto& part : ghost->Parts()) {
    ASSERT_TRUE(part.Get());
    EXPECT_LT(part->color.a, 1.0f);
    EXPECT_FALSE(part->castShadows);
  }
  EXPECT_TRUE(ghost->entity().GetComponentsInChildren<Collider>(true).empty());
  // The bike it was ridden on (the first), and of the player's bike's look the rider.
  std::set<std::string> names;
  for (const auto& part : ghost->Parts()) names.insert(part->entity().Name());
  for (auto* r : w.bike->bike1->GetComponentsInChildren<MeshRenderer>(true))
    EXPECT_TRUE(names.count(r->entity().Name())) << r->entity().Name();
  for (auto* r : w.bike->chassis->Find("Rider")->GetComponentsInChildren<MeshRenderer>())
    EXPECT_TRUE(names.count(r->entity().Name())) << r->entity().Name();

  // The same late ride without a ghost ends in the same state: the ghost changed nothing.
  RideWorld alone;
  RideResult without = LateRide(alone, dir.path, "Level1", 1.5, false);
  EXPECT_EQ(alone.engine.FindObjectOfType<GhostRide>(), nullptr);
  EXPECT_EQ(without.endHash, late.endHash);
}

TEST(Ghost, TakesTheModelOfTheBikeItsRideWasRiddenOn) {
  ReplayFile file = RecordAutopilot("Level2", 45);
  file.bike = 2;
  RideWorld w;
  w.Load("Level2");
  GhostRide* ghost = AddGhost(w, file);
  ASSERT_TRUE(ghost->Build(*w.bike));
  std::set<std::string> names;
  for (const auto& part : ghost->Parts()) names.insert(part->entity().Name());
  Entity* models[4] = {w.bike->bike1.Get(), w.bike->bike2.Get(), w.bike->bike3.Get(), w.bike->bike4.Get()};
  std::set<std::string> own, others;
  for (int i = 0; i < 4; ++i)
    for (auto* r : models[i]->GetComponentsInChildren<MeshRenderer>(true))
      (i == 2 ? own : others).insert(r->entity().Name());
  for (const std::string& n : own) EXPECT_TRUE(names.count(n)) << n;
  for (const std::string& n : others)
    if (!own.count(n)) EXPECT_FALSE(names.count(n)) << n;
}

}  // namespace
}  // namespace km::game::testing
