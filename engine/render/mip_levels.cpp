#include "engine/render/mip_levels.h"

#include <algorithm>
#include <cmath>

namespace km {

std::vector<uint8_t> NextMipLevel(const std::vector<uint8_t>& rgba, int w, int h, int layers) {
  const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
  std::vector<uint8_t> out(size_t(nw) * size_t(nh) * 4 * size_t(std::max(layers, 0)));
  if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4 * size_t(std::max(layers, 0)))
    return out;
  // Where each new texel's centre falls in the level above (in its texels): the two texels
  // either side of it and the second one's weight, in 256ths (the driver's filter works in
  // 8-bit steps, and so do these levels, to come out as its own do).
  struct Tap {
    int a, b, w;
  };
  auto taps = [](int from, int to) {
    std::vector<Tap> v(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
      const float f = (float(i) + 0.5f) * float(from) / float(to) - 0.5f;
      const int a = int(std::floor(f));
      v[size_t(i)] = {std::clamp(a, 0, from - 1), std::clamp(a + 1, 0, from - 1),
                      int(std::lround((f - float(a)) * 256.0f))};
    }
    return v;
  };
  // From a towards b by w/256, rounded (C++20's >> on a negative number rounds down).
  auto lerp = [](int a, int b, int w) { return a + (((b - a) * w + 128) >> 8); };
  const std::vector<Tap> xs = taps(w, nw), ys = taps(h, nh);
  for (int l = 0; l < layers; ++l) {
    const uint8_t* src = rgba.data() + size_t(l) * size_t(w) * size_t(h) * 4;
    uint8_t* dst = out.data() + size_t(l) * size_t(nw) * size_t(nh) * 4;
    for (int y = 0; y < nh; ++y) {
      const Tap ty = ys[size_t(y)];
      const uint8_t* r0 = src + size_t(ty.a) * size_t(w) * 4;
      const uint8_t* r1 = src + size_t(ty.b) * size_t(w) * 4;
      for (int x = 0; x < nw; ++x) {
        const Tap tx = xs[size_t(x)];
        for (int k = 0; k < 4; ++k) {
          const int top = lerp(r0[tx.a * 4 + k], r0[tx.b * 4 + k], tx.w);
          const int bottom = lerp(r1[tx.a * 4 + k], r1[tx.b * 4 + k], tx.w);
          dst[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(k)] =
              uint8_t(std::clamp(lerp(top, bottom, ty.w), 0, 255));
        }
      }
    }
  }
  return out;
}

int MipLevelCount(int w, int h) {
  int n = 1;
  for (int s = std::max(w, h); s > 1; s /= 2) ++n;
  return n;
}

}  // namespace km
