// The big merged receivers drawn in runs by where shadows can fall: a triangle drawn
// without the shadow look-up must be one the look-up would have found in full light.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/shadow_split.h"
#include "engine/render/static_batches.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

// A flat square (two triangles) at height y, from (x0, z0) to (x1, z1).
void Square(std::vector<Vec3>& p, std::vector<uint32_t>& idx, float x0, float z0, float x1, float z1, float y) {
  const uint32_t b = uint32_t(p.size());
  p.insert(p.end(), {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
  idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

TEST(ShadowReach, ACasterReachesOnlyWhatItsShadowAndTheFilterMarginCanTouch) {
  const float m = ShadowSplit::kMargin;
  // The caster: a 1 m square 5 m up over x, z in [0, 1].
  struct Case {
    const char* what;
    Vec3 sunEuler;  // the sun's rotation (its forward is the way the light goes)
    float casterY;
    float x0, x1;  // the receiver square's extent on x (z in [0, 1]), on the ground
    bool reached;
  };
  const Case cases[] = {
      {"straight under it", {90, 0, 0}, 5, 0.2f, 0.8f, true},
      {"just inside the margin", {90, 0, 0}, 5, 1 + m - 0.05f, 3, true},
      {"just outside the margin", {90, 0, 0}, 5, 1 + m + 0.05f, 3, false},
      {"beside it on the other side, outside", {90, 0, 0}, 5, -3, -m - 0.05f, false},
      {"a caster below the ground shades nothing on it", {90, 0, 0}, -5, 0.2f, 0.8f, false},
      {"a caster within the depth bias above it shades nothing", {90, 0, 0}, 0.2f, 0.2f, 0.8f, false},
      {"a caster just beyond the bias shades it", {90, 0, 0}, 0.4f, 0.2f, 0.8f, true},
      // The ground casting on itself: a slanted sun, the same plane beside it.
      {"slanted: the same plane beside it", {60, 90, 0}, 0, 1, 3, false},
      // A slanted sun from -x throws the shadow 5 m to +x: under the caster is a gap.
      {"slanted: under the caster is sunlit", {45, 90, 0}, 5, 0.2f, 0.8f, false},
      {"slanted: where the shadow lands", {45, 90, 0}, 5, 5.2f, 5.8f, true},
      {"slanted: past the shadow and the margin", {45, 90, 0}, 5, 7.5f, 9, false},
  };
  for (const Case& c : cases) {
    const Quat sun = Quat::Euler(c.sunEuler);
    std::vector<Vec3> cp;
    std::vector<uint32_t> ci;
    Square(cp, ci, 0, 0, 1, 1, c.casterY);
    CasterGrid grid;
    grid.AddTriangles(LightFrame::Of(sun), cp, ci);
    grid.Finish();
    std::vector<Vec3> rp;
    std::vector<uint32_t> ri;
    Square(rp, ri, c.x0, 0, c.x1, 1, 0);
    const LightFrame f = LightFrame::Of(sun);
    for (size_t t = 0; t < ri.size(); t += 3) {
      const LightBox box = LightBox::Triangle(f, rp[ri[t]], rp[ri[t + 1]], rp[ri[t + 2]]);
      EXPECT_EQ(grid.Reaches(box, m, ShadowSplit::kSlack), c.reached) << c.what << ", triangle " << t / 3;
    }
  }
}

// A 40 x 40 m floor of 1 m squares, a still caster over one corner of it.
struct Floor {
  std::vector<Vec3> p;
  std::vector<uint32_t> idx;
  Floor() {
    for (int z = 0; z < 40; ++z)
      for (int x = 0; x < 40; ++x) Square(p, idx, float(x), float(z), float(x + 1), float(z + 1), 0);
  }
};

TEST(ShadowSplitRuns, StillReachFirstThenTheRestAlongAnAxisEachTriangleOnceInItsSquaresOrder) {
  const Quat sun = Quat::Euler(90, 0, 0);  // straight down: x along right, the floor's z along up
  const LightFrame f = LightFrame::Of(sun);
  std::vector<Vec3> cp;
  std::vector<uint32_t> ci;
  Square(cp, ci, 2, 2, 4, 4, 6);
  CasterGrid grid;
  grid.AddTriangles(f, cp, ci);
  grid.Finish();
  Floor floor;
  // A second layer over one square, as two coplanar members of a batch: the first drawn
  // must stay first.
  Square(floor.p, floor.idx, 20, 20, 21, 21, 0);
  std::vector<uint32_t> idx = floor.idx;
  const ShadowSplit split = SplitForShadows(sun, grid, floor.p, idx, 1, 100);
  ASSERT_TRUE(split.used);
  auto triangles = [](const std::vector<uint32_t>& list) {
    std::vector<std::array<uint32_t, 3>> v;
    for (size_t t = 0; t < list.size(); t += 3) v.push_back({list[t], list[t + 1], list[t + 2]});
    return v;
  };
  auto before = triangles(floor.idx), after = triangles(idx);
  // The same triangles, each once and wound as before; within a square in the same order.
  auto squareOf = [&](const std::array<uint32_t, 3>& t) {
    const Vec3 c = (floor.p[t[0]] + floor.p[t[1]] + floor.p[t[2]]) * (1.0f / 3.0f);
    return std::pair<int, int>(int(std::floor(c.x)), int(std::floor(c.z)));
  };
  auto bySquare = [&](const std::vector<std::array<uint32_t, 3>>& v) {
    std::map<std::pair<int, int>, std::vector<std::array<uint32_t, 3>>> m;
    for (const auto& t : v) m[squareOf(t)].push_back(t);
    return m;
  };
  EXPECT_EQ(bySquare(after), bySquare(before));
  ASSERT_EQ(split.reached + split.keys.size(), after.size());
  // The caster covers x, z in [2, 4]; with the margin the squares from 1 to 5 (4 x 4 of them).
  EXPECT_EQ(split.reached, 4u * 4u * 2u);
  for (size_t t = 0; t < after.size(); ++t) {
    const auto [x, z] = squareOf(after[t]);
    EXPECT_EQ(t < split.reached, x >= 1 && x <= 4 && z >= 1 && z <= 4) << "triangle " << t;
  }
  EXPECT_TRUE(std::is_sorted(split.keys.begin(), split.keys.end()));
  EXPECT_FLOAT_EQ(split.width, 1);

  // A frame's runs: every triangle that the moving casters or the map's edge may touch is in
  // a shadowed run; the runs cover the mesh once, in order.
  struct Frame {
    const char* what;
    float rect[4];  // the map across the sun (the floor is 0..40 on both)
    float movingLo, movingHi;  // along the split's axis (the other: the whole floor)
    bool moving;
    int runs;        // as planned
    int movingRuns;  // of them, the moving casters' own
  };
  const Frame frames[] = {
      {"the map wider than the floor, the mover in its middle", {-20, -20, 60, 60}, 10, 12, true, 4, 1},
      {"no mover", {-20, -20, 60, 60}, 0, 0, false, 2, 0},
      {"the map's edge across the floor", {-20, -20, 25, 60}, 10, 12, true, 5, 1},
      {"the mover off the floor", {-20, -20, 60, 60}, 50, 52, true, 2, 0},
      {"the mover at the floor's start, beside the still reach", {-20, -20, 60, 60}, 0, 1, true, 3, 1},
      {"the mover within the map's edge", {-20, -20, 25, 60}, 25, 27, true, 3, 0},
  };
  const int a = split.axis, o = 1 - a;
  auto boxOf = [&](size_t t) {
    return LightBox::Triangle(f, floor.p[idx[3 * t]], floor.p[idx[3 * t + 1]], floor.p[idx[3 * t + 2]]);
  };
  for (const Frame& fr : frames) {
    LightBox moving;
    if (fr.moving) {
      moving.lo[a] = fr.movingLo, moving.hi[a] = fr.movingHi;
      moving.lo[o] = -100, moving.hi[o] = 100;
    }
    float rect[4];
    std::copy(fr.rect, fr.rect + 4, rect);
    if (a == 1) std::swap(rect[0], rect[1]), std::swap(rect[2], rect[3]);  // the edge along the axis
    ShadowSplit::Run runs[5];
    int count = 0;
    ASSERT_TRUE(split.Runs(rect, moving, runs, count)) << fr.what;
    EXPECT_EQ(count, fr.runs) << fr.what;
    uint32_t at = 0;
    int movingRuns = 0;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(runs[i].from, at) << fr.what;
      at = runs[i].to;
      // The moving casters' own run: shadowed, and away from the map's edges (outside the
      // casters' rectangle on the screen it is drawn plain).
      if (runs[i].movingOnly) {
        EXPECT_TRUE(runs[i].shadowed && fr.moving) << fr.what;
        EXPECT_GE(runs[i].from, split.reached) << fr.what;
        for (uint32_t t = runs[i].from; t < runs[i].to; ++t) {
          const LightBox b = boxOf(t);
          EXPECT_TRUE(b.lo[a] >= rect[a] + ShadowSplit::kMargin && b.hi[a] <= rect[a + 2] - ShadowSplit::kMargin)
              << fr.what << ", triangle " << t;
        }
      }
      movingRuns += runs[i].movingOnly;
      for (uint32_t t = runs[i].from; t < runs[i].to && !runs[i].shadowed; ++t) {
        const LightBox b = boxOf(t);
        const float m = ShadowSplit::kMargin;
        EXPECT_GE(t, split.reached) << fr.what;
        if (fr.moving) {
          EXPECT_TRUE(b.hi[a] < fr.movingLo - m || b.lo[a] > fr.movingHi + m) << fr.what << ", triangle " << t;
        }
        EXPECT_TRUE(b.lo[a] >= rect[a] + m && b.hi[a] <= rect[a + 2] - m) << fr.what << ", triangle " << t;
      }
    }
    EXPECT_EQ(at, after.size()) << fr.what;
    EXPECT_EQ(movingRuns, fr.movingRuns) << fr.what;
  }
  // A map that does not hold the floor across the axis: the floor is drawn whole.
  float narrow[4] = {-20, -20, 60, 60};
  narrow[o] = 5;
  ShadowSplit::Run runs[5];
  int count = 0;
  EXPECT_FALSE(split.Runs(narrow, LightBox{}, runs, count));
}

// Where on the screen the moving casters' look-ups can be: every point of a receiver under
// their box (within the margin) is seen inside the rectangle, and the rectangles around it
// cover the rest of the view once.
TEST(ShadowSplitRuns, TheMovingCastersReachOnTheScreenHoldsEveryPointUnderThem) {
  const Quat sun = Quat::Euler(60, 30, 0);
  const LightFrame f = LightFrame::Of(sun);
  // A camera behind and above a mover at the origin, looking ahead along z.
  const Mat4 vp = Mat4::Perspective(60, 1280.f / 720.f, 0.3f, 1000) *
                  Mat4::View({0, 2.5f, -6}, Quat::Euler(12, 0, 0));
  const int view[4] = {0, 0, 1280, 720};
  // The mover's box seen from the sun, over a flat floor (y 0) from -40 to 40.
  LightBox moving;
  for (float x : {-0.5f, 0.5f})
    for (float y : {0.f, 1.5f})
      for (float z : {-1.f, 1.f}) moving.Add(f, {x, y, z});
  Floor floor;
  for (Vec3& p : floor.p) p = p * 2.0f - Vec3{40, 0, 4};  // in front of the camera: z from -4
  std::vector<uint32_t> idx = floor.idx;
  CasterGrid none;
  none.Finish();
  const ShadowSplit split = SplitForShadows(sun, none, floor.p, idx, 2, 100);
  ASSERT_TRUE(split.used);
  const uint32_t all = split.reached + uint32_t(split.keys.size());
  float nearest = 0, farthest = 0;
  ASSERT_TRUE(split.DepthsInReach(0, all, moving, nearest, farthest));
  // The floor is flat: the depths under the box are a thin slice of the floor's.
  EXPECT_LT(farthest - nearest, 0.5f * (split.bounds.farthest - split.bounds.nearest));
  int reach[4], area[4];
  ASSERT_TRUE(split.RunOnScreen(0, all, vp.m, f, view, area));
  ASSERT_TRUE(ReachOnScreen(vp.m, f, moving, nearest, farthest, view, reach));
  ClipTo(area, reach);
  EXPECT_GT(reach[2] * reach[3], 0);
  EXPECT_LT(reach[2] * reach[3], area[2] * area[3] / 2) << "a rectangle near the mover, not the floor's";
  // Floor points under the box and the margin, on a fine grid: inside the rectangle when seen.
  int seen = 0;
  for (float z = -4; z <= 76; z += 0.05f)
    for (float x = -40; x <= 40; x += 0.05f) {
      const Vec3 p{x, 0, z};
      const float u = Dot(p, f.right), v = Dot(p, f.up), m = ShadowSplit::kMargin;
      if (u < moving.lo[0] - m || u > moving.hi[0] + m || v < moving.lo[1] - m || v > moving.hi[1] + m) continue;
      const Vec4 c = vp * Vec4{p.x, p.y, p.z, 1};
      if (c.w <= 0) continue;
      const float sx = (c.x / c.w * 0.5f + 0.5f) * 1280, sy = (c.y / c.w * 0.5f + 0.5f) * 720;
      if (sx < 0 || sx >= 1280 || sy < 0 || sy >= 720) continue;
      ++seen;
      EXPECT_TRUE(sx >= reach[0] && sx < reach[0] + reach[2] && sy >= reach[1] && sy < reach[1] + reach[3])
          << "floor point " << x << ", " << z << " at " << sx << ", " << sy;
      if (HasFailure()) return;
    }
  EXPECT_GT(seen, 100);
  // The floor stretches behind the camera's eye: no rectangle holds all of it.
  const Mat4 low = Mat4::Perspective(60, 1280.f / 720.f, 0.3f, 1000) * Mat4::View({0, 2.5f, 0}, Quat::Euler(12, 0, 0));
  EXPECT_FALSE(split.RunOnScreen(0, all, low.m, f, view, area));
  // A box away from the floor reaches none of it.
  LightBox away = moving;
  for (int k = 0; k < 2; ++k) away.lo[k] += 500, away.hi[k] += 500;
  EXPECT_FALSE(split.DepthsInReach(0, all, away, nearest, farthest));
}

TEST(ShadowSplitRuns, TheRectanglesAroundAnInnerOneCoverTheRestOfTheViewOnce) {
  struct Case {
    const char* what;
    int view[4], inner[4];
    int rects;
  };
  const Case cases[] = {
      {"in the middle", {10, 20, 40, 30}, {20, 30, 10, 5}, 4},
      {"in a corner", {10, 20, 40, 30}, {10, 20, 10, 5}, 2},
      {"along the bottom", {10, 20, 40, 30}, {10, 20, 40, 5}, 1},
      {"the whole view", {10, 20, 40, 30}, {10, 20, 40, 30}, 0},
      {"empty", {10, 20, 40, 30}, {30, 30, 0, 0}, 1},
      {"an empty view", {10, 20, 0, 30}, {10, 20, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    int out[4][4];
    const int n = RectsAround(c.view, c.inner, out);
    // Grown to its nearest sides, an inner rectangle leaves fewer around it.
    for (int sides = 1; sides <= 2; ++sides) {
      int grown[4] = {c.inner[0], c.inner[1], c.inner[2], c.inner[3]};
      GrowToNearestSides(c.view, grown, sides);
      EXPECT_LE(RectsAround(c.view, grown, out), std::min(c.rects, 4 - sides)) << c.what << ", " << sides;
    }
    const int n2 = RectsAround(c.view, c.inner, out);
    EXPECT_EQ(n2, n) << c.what;
    EXPECT_EQ(n, c.rects) << c.what;
    std::vector<int> cover(64 * 64, 0);
    auto paint = [&](const int r[4]) {
      for (int y = r[1]; y < r[1] + r[3]; ++y)
        for (int x = r[0]; x < r[0] + r[2]; ++x) ++cover[size_t(y) * 64 + size_t(x)];
    };
    if (c.inner[2] > 0 && c.inner[3] > 0) paint(c.inner);
    for (int i = 0; i < n; ++i) {
      EXPECT_GT(out[i][2] * out[i][3], 0) << c.what;
      paint(out[i]);
    }
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inView = x >= c.view[0] && x < c.view[0] + c.view[2] && y >= c.view[1] && y < c.view[1] + c.view[3];
        EXPECT_EQ(cover[size_t(y) * 64 + size_t(x)], inView ? 1 : 0) << c.what << " at " << x << ", " << y;
        if (HasFailure()) return;
      }
  }
}

TEST(ShadowSplitRuns, AnInnerRectangleGrowsToTheSidesWithTheSmallestStripsAndIsCutToItsOuterOne) {
  struct Case {
    const char* what;
    int inner[4], sides, grown[4];
  };
  const int outer[4] = {0, 0, 100, 50};
  const Case cases[] = {
      {"near the bottom", {40, 5, 20, 10}, 1, {40, 0, 20, 15}},
      {"near the left", {2, 10, 20, 30}, 1, {0, 10, 22, 30}},
      {"near the right, wide strips above and below", {70, 10, 28, 30}, 1, {70, 10, 30, 30}},
      {"touching the top", {10, 30, 20, 20}, 1, {10, 30, 20, 20}},
      {"empty", {10, 10, 0, 5}, 2, {10, 10, 0, 5}},
      {"near the bottom, then the left", {4, 5, 20, 10}, 2, {0, 0, 24, 15}},
      {"touching the top, then the right", {70, 30, 20, 20}, 2, {70, 30, 30, 20}},
      {"touching two sides", {0, 30, 20, 20}, 2, {0, 30, 20, 20}},
  };
  for (const Case& c : cases) {
    int r[4] = {c.inner[0], c.inner[1], c.inner[2], c.inner[3]};
    GrowToNearestSides(outer, r, c.sides);
    EXPECT_EQ(std::vector<int>(r, r + 4), std::vector<int>(c.grown, c.grown + 4)) << c.what;
  }
  int r[4] = {-10, 40, 30, 30};
  ClipTo(outer, r);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 40, 20, 10}));
  int off[4] = {200, 0, 10, 10};
  ClipTo(outer, off);
  EXPECT_EQ(off[2] * off[3], 0);
}

TEST(ShadowSplitRuns, SmallOrBrokenMeshesAreLeftWhole) {
  const Quat sun = Quat::Euler(90, 0, 0);
  CasterGrid grid;
  grid.Finish();
  Floor floor;
  std::vector<uint32_t> idx = floor.idx;
  EXPECT_FALSE(SplitForShadows(sun, grid, floor.p, idx, 1, idx.size()).used) << "below the triangle count";
  EXPECT_EQ(idx, floor.idx);
  idx.back() = uint32_t(floor.p.size());  // an index past the vertices
  const std::vector<uint32_t> broken = idx;
  EXPECT_FALSE(SplitForShadows(sun, grid, floor.p, idx, 1, 1).used);
  EXPECT_EQ(idx, broken);
}

constexpr int kW = 320, kH = 240;

class ShadowSplitDraw : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    engine_.CreateEntity("Settings")->AddComponent<RenderSettings>()->fog = false;
    Gl().SetShadowSplits(true, 100);
  }
  GlRenderBackend& Gl() { return static_cast<GlRenderBackend&>(renderer_->Backend()); }
};

TEST_F(ShadowSplitDraw, TheSplitFloorLooksTheSameAsTheWholeShadowedOneWhileACasterCrossesIt) {
  // A floor of one cell, seen from above, a slanted sun from -x; a still box's shadow on one
  // part of it and a moving box (the bike) crossing it along z.
  Camera* cam = TopDownCamera({32, 30, 32}, 32);
  SlantedShadowingSun();
  MeshRenderer* floor = Box({32, 0, 32}, {60, 0.1f, 60}, {0.9f, 0.9f, 0.9f, 1});
  floor->castShadows = false;  // as the course's ground: it receives, casts nothing
  Box({16, 5, 40}, {3, 1, 3}, {0.2f, 0.2f, 0.2f, 1});  // still: merged after a few frames
  MeshRenderer* mover = Box({44, 5, 8}, {2, 1, 2}, {0.2f, 0.2f, 0.2f, 1});
  for (int i = 0; i < StaticBatches::kSettleFrames + 5; ++i) {
    mover->transform().SetPosition({44, 5, 8 - 0.01f * float(i)});
    Draw();
  }
  int splitSteps = 0;
  for (int step = 0; step < 6; ++step) {
    // Across the floor and, last, beyond its far side (no moving shadow on it).
    const float z = step < 5 ? 8 + float(step) * 10 : 120;
    mover->transform().SetPosition({44, 5, z});
    Gl().SetShadowSplits(true, 100);
    const PixelImage split = Draw();
    const int splitDraws = renderer_->LastFrame().drawCalls;
    Gl().SetShadowSplits(false, 100);
    const PixelImage whole = Draw();
    const int wholeDraws = renderer_->LastFrame().drawCalls;
    ASSERT_EQ(split.rgba.size(), whole.rgba.size());
    size_t differ = 0;
    for (size_t i = 0; i < split.rgba.size(); ++i) differ += split.rgba[i] != whole.rgba[i];
    EXPECT_EQ(differ, 0u) << "bytes differing from the whole shadowed floor, step " << step;
    // The shadows are there: the still box's and the mover's (while it is over the floor).
    const Vec3 open = cam->WorldToScreenPoint({10, 0.05f, 10});
    const Vec3 still = cam->WorldToScreenPoint({18.9f, 0.05f, 40});
    auto red = [&](const PixelImage& img, Vec3 s) { return img.At(int(s.x), img.height - 1 - int(s.y))[0]; };
    EXPECT_LT(red(split, still), red(split, open) - 60) << "the still box's shadow, step " << step;
    if (step < 5) {
      EXPECT_LT(red(split, cam->WorldToScreenPoint({46.9f, 0.05f, z})), red(split, open) - 60)
          << "the mover's shadow, step " << step;
    }
    // As planned: the still box's reach, then the rest shadowed inside the mover's
    // rectangle on the screen and plain in the (up to four) around it (with the mover off
    // the floor, one plain run after the shadowed one).
    const int floorDraws = splitDraws - wholeDraws + 1;
    if (step < 5) {
      EXPECT_GE(floorDraws, 3) << "step " << step;
      EXPECT_LE(floorDraws, 6) << "step " << step;
    } else {
      EXPECT_EQ(floorDraws, 2) << "step " << step;
    }
    splitSteps += floorDraws > 1;
  }
  EXPECT_EQ(splitSteps, 6);
}

}  // namespace
}  // namespace km
