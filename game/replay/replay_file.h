#pragma once
// A recorded ride: the bike's commands for every physics step it took, with what is needed to
// ride it again (level, bike, seed, step length) and what the ride ended in (outcome, steps,
// the state hash at the end and at regular steps on the way). The file layout is described in
// docs/replays.md; Encode/Decode are its only writer and reader.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace km::game::replay {

// The layout's version: a file of another version is refused, never guessed at. Version 1
// (the same without the poses) is still read: its rides replay and keep their best time,
// they only have no ghost.
inline constexpr uint32_t kFormatVersion = 2;
inline constexpr uint32_t kOldestReadVersion = 1;
// Caps that keep a hostile file from asking for huge allocations (an hour of steps at 50 Hz
// is 180000; a ride has far fewer command changes than steps).
inline constexpr uint32_t kMaxSteps = 1u << 22;
inline constexpr uint32_t kMaxRuns = 1u << 20;
inline constexpr uint32_t kMaxText = 256;

enum class Outcome : uint8_t { Unfinished = 0, Won = 1, Crashed = 2 };
const char* OutcomeName(Outcome o);

// The same commands for `steps` physics steps in a row.
struct InputRun {
  float motor = 0, steer = 0;
  uint32_t steps = 0;
};

// Where the bike was after one physics step, for drawing its ghost: the body's simulated pose
// and what the visible wheels, handlebar and chassis take from the step (all in the body's
// frame). Recorded with the ride, so a ghost shows the ride exactly as it went, at the cost
// of a blend per frame (no second physics world).
struct RidePose {
  Vec3 position;  // the body's simulated pose (world)
  Quat rotation;
  float pitch = 0, lean = 0;           // the chassis's drawn pitch and lean, degrees
  float steer = 0;                     // the front wheel's steer angle, degrees
  float frontSpin = 0, rearSpin = 0;   // the wheels' turn about their axles, degrees
  float frontCompression = 0, rearCompression = 0;  // suspension, metres
};
inline constexpr size_t kPoseFloats = 14;  // the floats of a pose in the file

struct ReplayFile {
  std::string programVersion;
  std::string level;  // the scene ridden, "Level3"
  int32_t bike = 0;   // the bike ridden (its garage index)
  uint64_t seed = 0;
  double fixedDelta = 0.02;  // seconds per physics step
  uint32_t steps = 0;        // physics steps from the bike's first to the ride's end
  Outcome outcome = Outcome::Unfinished;
  uint64_t endHash = 0;          // RideStateHash after the last step
  uint32_t checkInterval = 50;   // a check hash after every this many steps
  std::vector<uint64_t> checks;  // checks[i]: the hash after step (i + 1) * checkInterval - 1
  std::vector<InputRun> runs;    // the commands; their steps add up to `steps`
  std::vector<RidePose> poses;   // poses[i]: after step i; one per step, or none (version 1)

  double Seconds() const { return steps * fixedDelta; }
};

std::string Encode(const ReplayFile& file);

struct DecodeResult {
  std::optional<ReplayFile> file;
  std::string error;  // why the bytes are not a replay this program can play
};
DecodeResult Decode(std::string_view bytes);

// Reads and decodes a file; a missing or unreadable file is an error like a damaged one.
DecodeResult LoadReplay(const std::string& path);
// Writes through a temporary file in the same folder, flushed, then renamed over `path`: a
// program killed while writing leaves the file that was there before.
bool SaveReplay(const std::string& path, const ReplayFile& file, std::string& error);

}  // namespace km::game::replay
