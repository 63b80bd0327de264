#include "engine/math/curve.h"

#include <algorithm>
#include <cmath>

namespace km {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A key at a NaN time has no place in the order (and would break the sort's ordering):
  // it is dropped.
  keys_.erase(std::remove_if(keys_.begin(), keys_.end(),
                             [](const Keyframe& k) { return std::isnan(k.time); }),
              keys_.end());
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void Curve::AddKey(Keyframe k) {
  if (std::isnan(k.time)) return;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                             [](float t, const Keyframe& e) { return t < e.time; });
  keys_.insert(it, k);
}

bool Curve::operator==(const Curve& o) const {
  if (keys_.size() != o.keys_.size()) return false;
  for (size_t i = 0; i < keys_.size(); ++i) {
    const auto &a = keys_[i], &b = o.keys_[i];
    if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent ||
        a.outTangent != b.outTangent)
      return false;
  }
  return true;
}

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // NaN compares false with everything: it is held at the first key, like a time before
  // it, instead of reaching the search below.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (!(time < keys_.back().time)) return keys_.back().value;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& e) { return t < e.time; });
  // Key times that are not in order (a NaN among them breaks the sort) must not move the
  // search outside the keys.
  if (it == keys_.begin()) ++it;
  if (it == keys_.end()) --it;
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  float dt = k1.time - k0.time;
  if (!(dt > 0.0f)) return k1.value;
  float t = (time - k0.time) / dt;
  float t2 = t * t, t3 = t2 * t;
  float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t;
  float h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace km
