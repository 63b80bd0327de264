/*
 * Turns a ReplayFile into one byte string and back, and moves that string to and from disk. Encode
 * and Decode walk the same fields in the same order, integers low byte first and floats as their
 * bit patterns, with a hash of everything before it in the last eight bytes. After the hash,
 * Decode still tests the ranges and the sums that tie runs, checks and poses to the step count,
 * because ReplaySession relies on some of them without testing again. Refused bytes give a reason
 * and no file.
 */
#include "game/replay/replay_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace km::game::replay {

namespace {

constexpr char kMagic[4] = {'K', 'M', 'R', 'P'};

// Order-sensitive hash whose product wraps modulo 2^64. Bytes are taken unsigned, since a negative
// char would be sign-extended and flip the upper bits too. Encode and Decode share it, so changing
// a constant makes existing files fail their checksum.
uint64_t Fnv(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

class Writer {
 public:
  void U8(uint8_t v) { out.push_back(char(v)); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(uint8_t(v >> (8 * i)));
  }
  void F32(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    U32(b);
  }
  void F64(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    U64(b);
  }
  void Text(const std::string& s) {
    U32(uint32_t(s.size()));
    out += s;
  }
  std::string out;
};

// Reads little-endian fields; any read past the end marks the reader failed and returns 0.
class Reader {
 public:
  explicit Reader(std::string_view b) : bytes(b) {}
  bool Need(size_t n) {
    // Compares what is left instead of adding n to pos, so a huge n cannot wrap round; with 10
    // bytes and pos at 8, Need(4) sees 2 < 4 and fails. The failure sticks, even for a later
    // Need(0), which lets Decode read several fields and test once.
    if (failed || bytes.size() - pos < n) return failed = true, false;
    return true;
  }
  uint8_t U8() { return Need(1) ? uint8_t(bytes[pos++]) : 0; }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[pos++])) << (8 * i);
    return v;
  }
  uint64_t U64() {
    if (!Need(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(bytes[pos++])) << (8 * i);
    return v;
  }
  float F32() {
    uint32_t b = U32();
    float v;
    std::memcpy(&v, &b, 4);
    return v;
  }
  double F64() {
    uint64_t b = U64();
    double v;
    std::memcpy(&v, &b, 8);
    return v;
  }
  bool Text(std::string& s) {
    uint32_t n = U32();
    // The cap is tested before anything is copied, so a bad length costs no memory.
    if (n > kMaxText || !Need(n)) return failed = true, false;
    s.assign(bytes.substr(pos, n));
    pos += n;
    return true;
  }
  std::string_view bytes;
  size_t pos = 0;
  bool failed = false;
};

bool IsCommand(float v) { return std::isfinite(v) && v >= -1 && v <= 1; }

// A pose a ghost can be drawn at: finite, within a level's reach, a rotation of about unit
// length, angles and travel of a bike's size.
bool IsPose(const RidePose& p) {
  auto within = [](float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; };
  // The squared length is enough here: 0.9 to 1.1 means a length of about 0.95 to 1.05, and an
  // all-zero rotation is refused.
  const float len2 = p.rotation.x * p.rotation.x + p.rotation.y * p.rotation.y +
                     p.rotation.z * p.rotation.z + p.rotation.w * p.rotation.w;
  return within(p.position.x, 1e6f) && within(p.position.y, 1e6f) && within(p.position.z, 1e6f) &&
         std::isfinite(len2) && len2 > 0.9f && len2 < 1.1f && within(p.pitch, 360) &&
         within(p.lean, 360) && within(p.steer, 360) && within(p.frontSpin, 1e7f) &&
         within(p.rearSpin, 1e7f) && within(p.frontCompression, 100) && within(p.rearCompression, 100);
}

// The single list of a pose's floats, so writing and reading cannot disagree on their order. Pose
// is deduced const in Encode and mutable in Decode. A new field changes the layout: kPoseFloats,
// the size assertion in Decode and the format version have to follow.
template <class Io, class Pose>
void EachPoseFloat(Pose& p, Io&& io) {
  for (auto* v : {&p.position.x, &p.position.y, &p.position.z, &p.rotation.x, &p.rotation.y,
                  &p.rotation.z, &p.rotation.w, &p.pitch, &p.lean, &p.steer, &p.frontSpin,
                  &p.rearSpin, &p.frontCompression, &p.rearCompression})
    io(*v);
}

}  // namespace

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Crashed: return "crashed";
    default: return "unfinished";
  }
}

std::string Encode(const ReplayFile& f) {
  Writer w;
  w.out.append(kMagic, 4);
  w.U32(kFormatVersion);
  w.Text(f.programVersion);
  w.Text(f.level);
  w.U32(uint32_t(f.bike));
  w.U64(f.seed);
  w.F64(f.fixedDelta);
  w.U32(f.steps);
  w.U8(uint8_t(f.outcome));
  w.U64(f.endHash);
  w.U32(f.checkInterval);
  w.U32(uint32_t(f.checks.size()));
  for (uint64_t c : f.checks) w.U64(c);
  w.U32(uint32_t(f.runs.size()));
  for (const InputRun& r : f.runs) w.F32(r.motor), w.F32(r.steer), w.U32(r.steps);
  w.U32(uint32_t(f.poses.size()));
  for (const RidePose& p : f.poses) EachPoseFloat(p, [&](float v) { w.F32(v); });
  // The hash is computed before U64 appends to the string, so it covers every byte but its own.
  w.U64(Fnv(w.out));
  return w.out;
}

DecodeResult Decode(std::string_view bytes) {
  auto fail = [](std::string why) { return DecodeResult{std::nullopt, std::move(why)}; };
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0)
    return fail("not a replay file (no replay header)");
  Reader r(bytes);
  r.pos = 4;
  // The version is read ahead of the checksum, so a file of an unsupported version is reported as
  // that and not as damaged.
  uint32_t version = r.U32();
  if (version < kOldestReadVersion || version > kFormatVersion)
    return fail("replay format version " + std::to_string(version) + " is not supported (this " +
                "program plays versions " + std::to_string(kOldestReadVersion) + " to " +
                std::to_string(kFormatVersion) + ")");
  // Eight bytes of header and eight of checksum are the minimum. It also leaves body at least 8
  // bytes long, so the reader's pos of 8 stays within it and the subtraction in Need cannot wrap.
  if (bytes.size() < 16) return fail("the replay file is truncated");
  // The checksum covers every byte before it: a truncated or damaged file stops here.
  std::string_view body = bytes.substr(0, bytes.size() - 8);
  Reader tail(bytes.substr(bytes.size() - 8));
  if (Fnv(body) != tail.U64()) return fail("the replay file is damaged or truncated (checksum)");
  // From here the reader ends where the checksum starts, so no field can be read out of the hash.
  r.bytes = body;

  ReplayFile f;
  if (!r.Text(f.programVersion) || !r.Text(f.level)) return fail("the replay file is damaged (text)");
  f.bike = int32_t(r.U32());
  f.seed = r.U64();
  f.fixedDelta = r.F64();
  f.steps = r.U32();
  uint8_t outcome = r.U8();
  f.endHash = r.U64();
  f.checkInterval = r.U32();
  uint32_t checks = r.U32();
  if (r.failed) return fail("the replay file is truncated");
  if (!(std::isfinite(f.fixedDelta) && f.fixedDelta >= 1e-4 && f.fixedDelta <= 0.1))
    return fail("the replay's step length is out of range");
  if (f.steps == 0 || f.steps > kMaxSteps) return fail("the replay's step count is out of range");
  if (outcome > uint8_t(Outcome::Crashed)) return fail("the replay's outcome is unknown");
  f.outcome = Outcome(outcome);
  // The zero test must come first, as it guards the division. With 120 steps and an interval of 50
  // there must be 2 hashes, taken after steps 49 and 99.
  if (f.checkInterval == 0 || checks != f.steps / f.checkInterval)
    return fail("the replay's check hashes do not match its steps");
  // The bytes must be there before the vector is sized, so a count alone cannot cause an
  // allocation larger than the file backs up. Runs and poses follow the same order.
  if (!r.Need(size_t(checks) * 8)) return fail("the replay file is truncated");
  f.checks.resize(checks);
  for (uint64_t& c : f.checks) c = r.U64();
  uint32_t runs = r.U32();
  // Each run lasts at least one step, so there can be no more runs than steps. At least one is
  // needed because ReplaySession::BeforeStep indexes the runs without an empty check.
  if (runs == 0 || runs > kMaxRuns || runs > f.steps) return fail("the replay's command runs are out of range");
  if (!r.Need(size_t(runs) * 12)) return fail("the replay file is truncated");
  f.runs.resize(runs);
  // 64 bits wide, because 2^20 runs of up to 2^32 - 1 steps would wrap a 32-bit sum, which could
  // then equal f.steps by accident.
  uint64_t total = 0;
  for (InputRun& run : f.runs) {
    run.motor = r.F32(), run.steer = r.F32(), run.steps = r.U32();
    // A run of zero steps would hold up playback: BeforeStep moves on when its count, already
    // raised to 1, equals the run's length.
    if (!IsCommand(run.motor) || !IsCommand(run.steer) || run.steps == 0)
      return fail("the replay holds a command that is not a ride command");
    total += run.steps;
  }
  if (total != f.steps) return fail("the replay's commands do not cover its steps");
  if (version >= 2) {
    // If this count itself is cut off it reads as 0 and passes the next test, but the sticky
    // failure makes the Need below report the truncation.
    uint32_t poses = r.U32();
    if (poses != 0 && poses != f.steps) return fail("the replay's poses do not match its steps");
    static_assert(sizeof(float) * kPoseFloats == 56);
    if (!r.Need(size_t(poses) * sizeof(float) * kPoseFloats)) return fail("the replay file is truncated");
    f.poses.resize(poses);
    for (RidePose& p : f.poses) {
      EachPoseFloat(p, [&](float& v) { v = r.F32(); });
      if (!IsPose(p)) return fail("the replay holds a pose no bike can take");
    }
  }
  // Catches surplus bytes the checksum accepts, such as a pose block in a file marked version 1.
  if (r.pos != body.size()) return fail("the replay file has bytes after its end");
  for (char c : f.level)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
      return fail("the replay names no valid level");
  if (f.level.empty()) return fail("the replay names no level");
  return {std::move(f), {}};
}

DecodeResult LoadReplay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot read the replay file '" + path + "'"};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string s = bytes.str();
  // 64 MiB holds just under 1.2 million poses of 56 bytes, so a ride with poses meets this limit
  // before kMaxSteps.
  if (s.size() > 64u << 20) return {std::nullopt, "the replay file is too large"};
  DecodeResult r = Decode(s);
  if (!r.file) r.error = path + ": " + r.error;
  return r;
}

bool SaveReplay(const std::string& path, const ReplayFile& file, std::string& error) {
  std::string bytes = Encode(file);
  std::string tmp = path + ".tmp";
  // O_TRUNC drops what an interrupted save may have left under this name.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return error = "cannot write '" + tmp + "'", false;
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the data, so the loop carries on from the bytes already
    // accepted.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return error = "cannot write '" + tmp + "'", false;
    }
    done += size_t(n);
  }
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  // The rename is tried only after a successful fsync; otherwise the new name could end up on data
  // that never reached the disk. On either failure the old file stays as it was.
  if (!synced || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return error = "cannot replace '" + path + "'", false;
  }
  return true;
}

}  // namespace km::game::replay
