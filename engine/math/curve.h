#pragma once
// A curve of keys with tangents, evaluated as a cubic Hermite spline between keys and held
// flat at the first and last key's value outside them. Any time is safe: NaN reads as the
// first key, and keys whose times are NaN are dropped.
#include <vector>

namespace km {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);
  // A straight line from (t0, v0) to (t1, v1), the tangents set to its slope.
  static Curve Linear(float t0, float v0, float t1, float v1);
  float Evaluate(float time) const;
  void AddKey(Keyframe k);
  const std::vector<Keyframe>& Keys() const { return keys_; }
  std::vector<Keyframe>& MutableKeys() { return keys_; }
  bool Empty() const { return keys_.empty(); }
  bool operator==(const Curve&) const;

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace km
