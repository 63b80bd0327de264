/*
 * Draws repeatable numbers: Seed spreads one 64-bit seed over the four state words, and the float
 * and integer draws are cut from NextU64 steps.
 */
#include "engine/core/random.h"

namespace km {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::NextU64() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, still below 1.
float Random::Value() { return float(NextU64() >> 40) / float(1ull << 24); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened first, since the full int range spans 4294967295, too much for an int.
  uint64_t span = uint64_t(int64_t(maxExclusive) - min);
  return int(int64_t(min) + int64_t(NextU64() % span));
}

float Random::Range(float min, float max) {
  // Dividing by 2^24 - 1 lets u reach 1, so max can come out.
  float u = float(NextU64() >> 40) / float((1ull << 24) - 1);
  return min + (max - min) * u;
}

Random& Random::Shared() {
  static Random r;
  return r;
}

}  // namespace km
