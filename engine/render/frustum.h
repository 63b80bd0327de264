// The six planes of a view-projection matrix, for culling spheres against a camera's view
// or the sun's shadow box.
#pragma once

#include <cmath>

#include "engine/render/camera.h"

namespace km {

struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 2; ++s) {
        float* pl = p[i * 2 + s];
        for (int c = 0; c < 4; ++c) pl[c] = vp(3, c) + (s ? -1.0f : 1.0f) * vp(i, c);
        float l = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (l > 0)
          for (int c = 0; c < 4; ++c) pl[c] /= l;
      }
  }
  bool Visible(Vec3 c, float r) const {
    for (auto& pl : p)
      if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -r) return false;
    return true;
  }
  // The sphere moved from a to b: out only when both ends are beyond the same plane.
  bool SweptVisible(Vec3 a, Vec3 b, float r) const {
    for (auto& pl : p)
      if (pl[0] * a.x + pl[1] * a.y + pl[2] * a.z + pl[3] < -r &&
          pl[0] * b.x + pl[1] * b.y + pl[2] * b.z + pl[3] < -r)
        return false;
    return true;
  }
};

}  // namespace km
