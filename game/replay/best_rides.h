#pragma once
// The best finished ride of each level, kept as a replay file in the data folder
// ("replays/Level3.kmreplay"). Every ride in level mode is recorded; a won ride faster than
// the kept one (fewer physics steps) replaces it, any other is dropped. The win panel reads
// the ride's time and the level's best from here.
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "game/replay/replay_file.h"

namespace km::game::replay {

class BestRides : public Service {
 public:
  explicit BestRides(Engine& engine) : engine_(engine) {}
  static BestRides& Of(Engine& engine);

  // Where the files go; empty: rides are recorded but nothing is kept on disk.
  void SetFolder(const std::string& folder) { folder_ = folder; }
  const std::string& Folder() const { return folder_; }
  // The run's seed, written in each recording.
  void SetSeed(uint64_t seed) { seed_ = seed; }
  std::string PathOf(const std::string& level) const;

  // Called when a ride scene is entered: records it when it is a level ridden in level mode
  // (and no replay is playing), and sends the level's kept best along as a ghost.
  void RideEntered(const std::string& level, bool levelMode);
  // Whether rides get the ghost of their level's best (on unless turned off).
  void SetGhosts(bool on) { ghosts_ = on; }

  // The last finished ride: its time in seconds and whether it was won (empty: none yet).
  std::optional<double> LastRideSeconds() const { return lastSeconds_; }
  bool LastRideWon() const { return lastWon_; }
  // The kept best ride of `level` (read from its file; empty: none or unreadable).
  std::optional<ReplayFile> Best(const std::string& level) const;

 private:
  void RideFinished(const ReplayFile& ride);

  Engine& engine_;
  std::string folder_;
  uint64_t seed_ = 1;
  bool ghosts_ = true;
  // The best won ride of the level being ridden, in steps (read when it is entered).
  std::optional<uint32_t> bestSteps_;
  std::optional<double> lastSeconds_;
  bool lastWon_ = false;
};

}  // namespace km::game::replay
