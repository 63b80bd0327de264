#pragma once
// A seedable random source with results that are the same on every platform.
#include <cstdint>

namespace km {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5EEDu) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  // [0, 1)
  float Value();
  // [min, max) for integers (min when max <= min), [min, max] for floats.
  int Range(int min, int maxExclusive);
  float Range(float min, float max);

  // The game's shared source, seeded by --seed.
  static Random& Shared();

 private:
  uint64_t s_[4];
};

}  // namespace km
