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
    int runs;  // as planned
  };
  const Frame frames[] = {
      {"the map wider than the floor, the mover in its middle", {-20, -20, 60, 60}, 10, 12, true, 4},
      {"no mover", {-20, -20, 60, 60}, 0, 0, false, 2},
      {"the map's edge across the floor", {-20, -20, 25, 60}, 10, 12, true, 5},
      {"the mover off the floor", {-20, -20, 60, 60}, 50, 52, true, 2},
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
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(runs[i].from, at) << fr.what;
      at = runs[i].to;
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
  }
  // A map that does not hold the floor across the axis: the floor is drawn whole.
  float narrow[4] = {-20, -20, 60, 60};
  narrow[o] = 5;
  ShadowSplit::Run runs[5];
  int count = 0;
  EXPECT_FALSE(split.Runs(narrow, LightBox{}, runs, count));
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
    // As planned: the still box's reach, then the rest before, in and after the mover's
    // (with the mover off the floor, one plain run after the shadowed one).
    const int floorDraws = splitDraws - wholeDraws + 1;
    if (step < 5) {
      EXPECT_GE(floorDraws, 3) << "step " << step;
      EXPECT_LE(floorDraws, 4) << "step " << step;
    } else {
      EXPECT_EQ(floorDraws, 2) << "step " << step;
    }
    splitSteps += floorDraws > 1;
  }
  EXPECT_EQ(splitSteps, 6);
}

}  // namespace
}  // namespace km
