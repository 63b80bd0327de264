#include "engine/render/shadow_split.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace km {

LightFrame LightFrame::Of(const Quat& sunRotation) {
  return {sunRotation * Vec3::Right(), sunRotation * Vec3::Up(), sunRotation * Vec3::Forward()};
}

void LightBox::Add(const LightFrame& f, Vec3 p) {
  const float c[2] = {Dot(p, f.right), Dot(p, f.up)};
  for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
  const float d = Dot(p, f.along);
  nearest = std::min(nearest, d);
  farthest = std::max(farthest, d);
}

LightBox LightBox::Triangle(const LightFrame& f, Vec3 a, Vec3 b, Vec3 c) {
  LightBox t;
  t.Add(f, a), t.Add(f, b), t.Add(f, c);
  const float x[3] = {Dot(a, f.right), Dot(b, f.right), Dot(c, f.right)};
  const float y[3] = {Dot(a, f.up), Dot(b, f.up), Dot(c, f.up)};
  const float z[3] = {Dot(a, f.along), Dot(b, f.along), Dot(c, f.along)};
  const float ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
  const float vx = x[2] - x[0], vy = y[2] - y[0], vz = z[2] - z[0];
  const float det = ux * vy - vx * uy;
  // Nearly edge-on to the sun: its depth changes too steeply across it to be of use.
  if (std::fabs(det) > 1e-3f) {
    t.plane = true;
    t.gx = (uz * vy - vz * uy) / det;
    t.gy = (ux * vz - vx * uz) / det;
    t.g0 = z[0] - t.gx * x[0] - t.gy * y[0];
  }
  return t;
}

namespace {
LightBox TriangleBox(const LightFrame& f, const std::vector<Vec3>& positions, const uint32_t* tri) {
  return LightBox::Triangle(f, positions[tri[0]], positions[tri[1]], positions[tri[2]]);
}

bool Overlap(const LightBox& a, const LightBox& b, float margin) {
  for (int k = 0; k < 2; ++k)
    if (a.lo[k] - margin > b.hi[k] || b.lo[k] - margin > a.hi[k]) return false;
  return true;
}

// Whether caster `c` may darken a point of receiver `t` (see CasterGrid::Reaches).
bool Shades(const LightBox& c, const LightBox& t, float margin, float slack) {
  if (!Overlap(c, t, margin)) return false;
  if (c.nearest + slack >= t.farthest) return false;  // nowhere nearer the sun by the slack
  if (!c.plane || !t.plane) return true;
  // A caster point p and a point q of t within the margin: the caster's depth at p less
  // t's at q is at least (caster - t's plane)(p) less t's slope times the margin. The
  // first is linear: its least over the caster's box within reach is at a corner.
  const float lo[2] = {std::max(c.lo[0], t.lo[0] - margin), std::max(c.lo[1], t.lo[1] - margin)};
  const float hi[2] = {std::min(c.hi[0], t.hi[0] + margin), std::min(c.hi[1], t.hi[1] + margin)};
  const float dx = c.gx - t.gx, dy = c.gy - t.gy, d0 = c.g0 - t.g0;
  const float least = std::min(dx * lo[0], dx * hi[0]) + std::min(dy * lo[1], dy * hi[1]) + d0;
  const float slope = (std::fabs(t.gx) + std::fabs(t.gy)) * margin;
  return least - slope + slack < 0;
}
}  // namespace

void CasterGrid::Clear() {
  boxes_.clear();
  bins_.clear();
  nx_ = ny_ = 0;
}

void CasterGrid::AddTriangles(const LightFrame& f, const std::vector<Vec3>& positions,
                              const std::vector<uint32_t>& indices) {
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t* tri = &indices[t];
    if (tri[0] >= positions.size() || tri[1] >= positions.size() || tri[2] >= positions.size()) continue;
    boxes_.push_back(TriangleBox(f, positions, tri));
  }
}

void CasterGrid::Finish() {
  bins_.clear();
  nx_ = ny_ = 0;
  if (boxes_.empty()) return;
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (const LightBox& b : boxes_)
    for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], b.lo[k]), hi[k] = std::max(hi[k], b.hi[k]);
  x0_ = int(std::floor(lo[0] / kBin));
  y0_ = int(std::floor(lo[1] / kBin));
  nx_ = int(std::floor(hi[0] / kBin)) - x0_ + 1;
  ny_ = int(std::floor(hi[1] / kBin)) - y0_ + 1;
  bins_.resize(size_t(nx_) * size_t(ny_));
  for (uint32_t i = 0; i < boxes_.size(); ++i) {
    const LightBox& b = boxes_[i];
    const int ax = int(std::floor(b.lo[0] / kBin)) - x0_, bx = int(std::floor(b.hi[0] / kBin)) - x0_;
    const int ay = int(std::floor(b.lo[1] / kBin)) - y0_, by = int(std::floor(b.hi[1] / kBin)) - y0_;
    for (int y = ay; y <= by; ++y)
      for (int x = ax; x <= bx; ++x) bins_[size_t(y) * size_t(nx_) + size_t(x)].push_back(i);
  }
}

bool CasterGrid::Reaches(const LightBox& box, float margin, float slack) const {
  if (nx_ == 0) return false;
  const int ax = std::max(0, int(std::floor((box.lo[0] - margin) / kBin)) - x0_);
  const int bx = std::min(nx_ - 1, int(std::floor((box.hi[0] + margin) / kBin)) - x0_);
  const int ay = std::max(0, int(std::floor((box.lo[1] - margin) / kBin)) - y0_);
  const int by = std::min(ny_ - 1, int(std::floor((box.hi[1] + margin) / kBin)) - y0_);
  for (int y = ay; y <= by; ++y)
    for (int x = ax; x <= bx; ++x)
      for (uint32_t i : bins_[size_t(y) * size_t(nx_) + size_t(x)])
        if (Shades(boxes_[i], box, margin, slack)) return true;
  return false;
}

bool ShadowSplit::Runs(const float rect[4], const LightBox& moving, Run out[5], int& count) const {
  count = 0;
  const int a = axis, o = 1 - axis;
  if (bounds.lo[o] < rect[o] + kMargin || bounds.hi[o] > rect[o + 2] - kMargin) return false;
  const uint32_t n = uint32_t(keys.size());
  auto below = [&](float v) { return uint32_t(std::lower_bound(keys.begin(), keys.end(), v) - keys.begin()); };
  auto upTo = [&](float v) { return uint32_t(std::upper_bound(keys.begin(), keys.end(), v) - keys.begin()); };
  // Of the rest (by their square's lowest coordinate along the axis, none wider than
  // `width`): those within the margin of the map's two edges, and of the moving casters.
  const uint32_t lowEdge = below(rect[a] + kMargin);
  const uint32_t highEdge = std::max(lowEdge, upTo(rect[a + 2] - kMargin - width));
  uint32_t first = 0, last = 0;
  if (!moving.Empty()) {
    first = below(moving.lo[a] - kMargin - width);
    last = std::max(first, upTo(moving.hi[a] + kMargin));
  }
  // [still reach][low edge][plain][moving][plain][high edge]: the moving casters' run is
  // the part of their reach away from both edges, kept apart from the other shadowed runs
  // (it can be bounded on the screen).
  const uint32_t midTo = std::max(lowEdge, highEdge);
  const uint32_t mf = std::clamp(first, lowEdge, midTo), ml = std::clamp(last, mf, midTo);
  auto add = [&](uint32_t from, uint32_t to, bool shadowed, bool movingOnly) {
    if (to <= from) return;
    if (count > 0 && out[count - 1].shadowed == shadowed && out[count - 1].movingOnly == movingOnly &&
        out[count - 1].to == from) {
      out[count - 1].to = to;
      return;
    }
    out[count++] = {from, to, shadowed, movingOnly};
  };
  add(0, reached, true, false);
  add(reached, reached + lowEdge, true, false);
  add(reached + lowEdge, reached + mf, false, false);
  add(reached + mf, reached + ml, true, true);
  add(reached + ml, reached + midTo, false, false);
  add(reached + midTo, reached + n, true, false);
  return true;
}

bool ShadowSplit::DepthsInReach(uint32_t from, uint32_t to, const LightBox& moving, float& nearest,
                                float& farthest) const {
  nearest = 1e30f, farthest = -1e30f;
  to = std::min<uint32_t>(to, reached + uint32_t(squareOfRest.size()));
  const float m = kMargin;
  for (uint32_t t = std::max(from, reached); t < to; ++t) {
    const LightBox& b = squareBoxes[squareOfRest[t - reached]];
    if (!Overlap(b, moving, m)) continue;
    const DepthPlane& p = planeOfRest[t - reached];
    if (std::isnan(p.gx)) {
      nearest = std::min(nearest, b.nearest);
      farthest = std::max(farthest, b.farthest);
      continue;
    }
    // The triangle's depth where it may be under the casters: its plane over the part of its
    // square within their box and the margin (linear: least and most at corners), and no
    // further than its square's depths.
    const float lo[2] = {std::max(b.lo[0], moving.lo[0] - m), std::max(b.lo[1], moving.lo[1] - m)};
    const float hi[2] = {std::min(b.hi[0], moving.hi[0] + m), std::min(b.hi[1], moving.hi[1] + m)};
    const float least = std::min(p.gx * lo[0], p.gx * hi[0]) + std::min(p.gy * lo[1], p.gy * hi[1]) + p.g0;
    const float most = std::max(p.gx * lo[0], p.gx * hi[0]) + std::max(p.gy * lo[1], p.gy * hi[1]) + p.g0;
    nearest = std::min(nearest, std::max(least, b.nearest));
    farthest = std::max(farthest, std::min(most, b.farthest));
  }
  return nearest <= farthest;
}

namespace {
// The window rectangle of a box seen from the sun ([lo, hi] across it, [nearest, farthest]
// along it) through `viewProj`, two pixels wider for rounding, within `viewport`.
bool BoxOnScreen(const float viewProj[16], const LightFrame& f, const float lo[2], const float hi[2],
                 float nearest, float farthest, const int viewport[4], int out[4]) {
  float sl[2] = {1e30f, 1e30f}, sh[2] = {-1e30f, -1e30f};
  for (int c = 0; c < 8; ++c) {
    const Vec3 p = f.right * ((c & 1) ? hi[0] : lo[0]) + f.up * ((c & 2) ? hi[1] : lo[1]) +
                   f.along * ((c & 4) ? farthest : nearest);
    const float* a = viewProj;
    const float cx = a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12];
    const float cy = a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13];
    const float cw = a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15];
    // The box is convex: in front of the eye its picture lies within its corners'.
    if (!(cw > 1e-4f)) return false;
    const float px[2] = {cx / cw, cy / cw};
    for (int k = 0; k < 2; ++k) sl[k] = std::min(sl[k], px[k]), sh[k] = std::max(sh[k], px[k]);
  }
  for (int k = 0; k < 2; ++k) {
    const float origin = float(viewport[k]), size = float(viewport[k + 2]);
    const float a = std::clamp(std::floor(origin + (sl[k] * 0.5f + 0.5f) * size) - 2, origin, origin + size);
    const float b = std::clamp(std::ceil(origin + (sh[k] * 0.5f + 0.5f) * size) + 2, origin, origin + size);
    out[k] = int(a);
    out[k + 2] = int(b) - int(a);
  }
  return true;
}
}  // namespace

bool ReachOnScreen(const float viewProj[16], const LightFrame& f, const LightBox& moving, float nearest,
                   float farthest, const int viewport[4], int out[4]) {
  const float m = ShadowSplit::kMargin;
  const float lo[2] = {moving.lo[0] - m, moving.lo[1] - m}, hi[2] = {moving.hi[0] + m, moving.hi[1] + m};
  return BoxOnScreen(viewProj, f, lo, hi, nearest, farthest, viewport, out);
}

bool ShadowSplit::RunOnScreen(uint32_t from, uint32_t to, const float viewProj[16], const LightFrame& f,
                              const int viewport[4], int out[4]) const {
  int lo[2] = {viewport[0] + viewport[2], viewport[1] + viewport[3]}, hi[2] = {viewport[0], viewport[1]};
  to = std::min<uint32_t>(to, reached + uint32_t(squareOfRest.size()));
  uint32_t last = ~0u;
  for (uint32_t t = std::max(from, reached); t < to; ++t) {
    const uint32_t q = squareOfRest[t - reached];
    if (q == last) continue;
    last = q;
    const LightBox& b = squareBoxes[q];
    int r[4];
    if (!BoxOnScreen(viewProj, f, b.lo, b.hi, b.nearest, b.farthest, viewport, r)) return false;
    if (r[2] <= 0 || r[3] <= 0) continue;
    lo[0] = std::min(lo[0], r[0]), lo[1] = std::min(lo[1], r[1]);
    hi[0] = std::max(hi[0], r[0] + r[2]), hi[1] = std::max(hi[1], r[1] + r[3]);
  }
  out[0] = lo[0], out[1] = lo[1];
  out[2] = std::max(0, hi[0] - lo[0]), out[3] = std::max(0, hi[1] - lo[1]);
  return true;
}

void ClipTo(const int outer[4], int r[4]) {
  const int x0 = std::max(r[0], outer[0]), y0 = std::max(r[1], outer[1]);
  const int x1 = std::min(r[0] + r[2], outer[0] + outer[2]), y1 = std::min(r[1] + r[3], outer[1] + outer[3]);
  r[0] = x0, r[1] = y0, r[2] = std::max(0, x1 - x0), r[3] = std::max(0, y1 - y0);
}

void GrowToNearestSides(const int outer[4], int r[4], int sides) {
  if (r[2] <= 0 || r[3] <= 0) return;
  for (;;) {
    const int left = r[0] - outer[0], right = outer[0] + outer[2] - (r[0] + r[2]);
    const int below = r[1] - outer[1], above = outer[1] + outer[3] - (r[1] + r[3]);
    const int touching = (left == 0) + (right == 0) + (below == 0) + (above == 0);
    if (touching >= sides) return;
    // The strip between it and each side it does not touch, as wide as it: the smallest
    // is added.
    const int gap[4] = {left, right, below, above};
    int side = -1;
    int64_t least = 0;
    for (int k = 0; k < 4; ++k) {
      if (gap[k] == 0) continue;
      const int64_t strip = int64_t(gap[k]) * (k < 2 ? r[3] : r[2]);
      if (side < 0 || strip < least) side = k, least = strip;
    }
    if (side == 0) r[2] += left, r[0] = outer[0];
    if (side == 1) r[2] += right;
    if (side == 2) r[3] += below, r[1] = outer[1];
    if (side == 3) r[3] += above;
  }
}

int RectsAround(const int view[4], const int inner[4], int out[4][4]) {
  int n = 0;
  auto put = [&](int x, int y, int w, int h) {
    if (w > 0 && h > 0) out[n][0] = x, out[n][1] = y, out[n][2] = w, out[n][3] = h, ++n;
  };
  if (inner[2] <= 0 || inner[3] <= 0) {
    put(view[0], view[1], view[2], view[3]);
    return n;
  }
  const int top = inner[1] + inner[3], right = inner[0] + inner[2];
  put(view[0], view[1], view[2], inner[1] - view[1]);
  put(view[0], top, view[2], view[1] + view[3] - top);
  put(view[0], inner[1], inner[0] - view[0], inner[3]);
  put(right, inner[1], view[0] + view[2] - right, inner[3]);
  return n;
}
ShadowSplit SplitForShadows(const Quat& sunRotation, const CasterGrid& casters,
                            const std::vector<Vec3>& positions, std::vector<uint32_t>& indices, float grid,
                            size_t minTriangles) {
  ShadowSplit split;
  split.sun = sunRotation;
  const size_t triangles = indices.size() / 3;
  if (triangles < std::max<size_t>(minTriangles, 1) || indices.size() % 3 != 0 || !(grid > 0)) return split;
  for (uint32_t i : indices)
    if (i >= positions.size()) return split;
  const LightFrame f = LightFrame::Of(sunRotation);
  // Each triangle's square of the grid (by its centre: a cut piece lies inside one).
  struct Square {
    LightBox box;
    bool reached = false;
  };
  std::map<std::pair<int64_t, int64_t>, uint32_t> squareOf;
  std::vector<Square> squares;
  std::vector<uint32_t> square(triangles);
  for (size_t t = 0; t < triangles; ++t) {
    const Vec3 a = positions[indices[3 * t]], b = positions[indices[3 * t + 1]], c = positions[indices[3 * t + 2]];
    const Vec3 centre = (a + b + c) * (1.0f / 3.0f);
    const std::pair<int64_t, int64_t> key{int64_t(std::floor(centre.x / grid)), int64_t(std::floor(centre.z / grid))};
    auto [it, added] = squareOf.try_emplace(key, uint32_t(squares.size()));
    if (added) squares.emplace_back();
    square[t] = it->second;
    Square& sq = squares[it->second];
    const LightBox box = LightBox::Triangle(f, a, b, c);
    for (const Vec3& p : {a, b, c}) sq.box.Add(f, p), split.bounds.Add(f, p);
    if (!sq.reached && casters.Reaches(box, ShadowSplit::kMargin, ShadowSplit::kSlack)) sq.reached = true;
  }
  // The rest run along the mesh's longer side seen from the sun: the moving casters' reach
  // then crosses it as a narrow run.
  split.axis = split.bounds.hi[0] - split.bounds.lo[0] >= split.bounds.hi[1] - split.bounds.lo[1] ? 0 : 1;
  const int ax = split.axis;
  std::vector<uint32_t> reached, rest;
  for (uint32_t t = 0; t < triangles; ++t) (squares[square[t]].reached ? reached : rest).push_back(t);
  // Stable: a square's triangles keep their order.
  std::stable_sort(rest.begin(), rest.end(), [&](uint32_t x, uint32_t y) {
    return squares[square[x]].box.lo[ax] < squares[square[y]].box.lo[ax];
  });
  std::vector<uint32_t> out;
  out.reserve(indices.size());
  for (const auto* list : {&reached, &rest})
    for (uint32_t t : *list) out.insert(out.end(), indices.begin() + 3 * t, indices.begin() + 3 * t + 3);
  indices.swap(out);
  split.reached = uint32_t(reached.size());
  split.keys.reserve(rest.size());
  split.squareOfRest.reserve(rest.size());
  std::vector<uint32_t> restSquare(squares.size(), ~0u);
  for (uint32_t t : rest) {
    const LightBox& b = squares[square[t]].box;
    split.keys.push_back(b.lo[ax]);
    split.width = std::max(split.width, b.hi[ax] - b.lo[ax]);
    uint32_t& q = restSquare[square[t]];
    if (q == ~0u) q = uint32_t(split.squareBoxes.size()), split.squareBoxes.push_back(b);
    split.squareOfRest.push_back(q);
    const LightBox tb = TriangleBox(f, positions, &out[3 * t]);  // out: the first order now
    const float nan = std::numeric_limits<float>::quiet_NaN();
    split.planeOfRest.push_back(tb.plane ? ShadowSplit::DepthPlane{tb.gx, tb.gy, tb.g0}
                                         : ShadowSplit::DepthPlane{nan, 0, 0});
  }
  split.used = true;
  return split;
}

}  // namespace km
