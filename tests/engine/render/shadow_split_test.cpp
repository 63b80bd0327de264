// The big merged receivers drawn in runs by where shadows can fall: a triangle drawn
// without the shadow look-up must be one the look-up would have found in full light.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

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

TEST(ShadowSplitOrder, StillReachFirstThenTheRestAlongAnAxisEveryTriangleKeptOnce) {
  const Quat sun = Quat::Euler(90, 0, 0);  // straight down
  const LightFrame f = LightFrame::Of(sun);
  std::vector<Vec3> cp;
  std::vector<uint32_t> ci;
  Square(cp, ci, 2, 2, 4, 4, 6);
  CasterGrid grid;
  grid.AddTriangles(f, cp, ci);
  grid.Finish();
  Floor floor;
  auto triangles = [](const std::vector<uint32_t>& idx) {
    std::multiset<std::tuple<uint32_t, uint32_t, uint32_t>> s;
    for (size_t t = 0; t < idx.size(); t += 3) s.insert({idx[t], idx[t + 1], idx[t + 2]});
    return s;
  };
  const auto before = triangles(floor.idx);
  std::vector<uint32_t> idx = floor.idx;
  const ShadowSplit split = SplitForShadows(sun, grid, floor.p, idx, 100);
  ASSERT_TRUE(split.used);
  EXPECT_EQ(triangles(idx), before) << "the same triangles, each once and wound as before";
  ASSERT_EQ(split.reached + split.keys.size(), idx.size() / 3);
  // The caster covers x, z in [2, 4]; with the margin the squares from 1 to 5 (4 x 4 of them).
  EXPECT_EQ(split.reached, 4u * 4u * 2u);
  auto boxOf = [&](size_t t) {
    return LightBox::Triangle(f, floor.p[idx[3 * t]], floor.p[idx[3 * t + 1]], floor.p[idx[3 * t + 2]]);
  };
  for (size_t t = 0; t < idx.size() / 3; ++t)
    EXPECT_EQ(t < split.reached, grid.Reaches(boxOf(t), ShadowSplit::kMargin, ShadowSplit::kSlack))
        << "triangle " << t;
  EXPECT_TRUE(std::is_sorted(split.keys.begin(), split.keys.end()));
  EXPECT_FLOAT_EQ(split.width, 1);

  // A frame's runs: every triangle that the moving casters or the map's edge may touch is in
  // a shadowed run; the runs cover the mesh once, in order.
  struct Frame {
    const char* what;
    float rect[4];
    float movingLo, movingHi;  // along the split's axis (the other axis: the whole floor)
    bool moving;
    int runs;  // as planned
  };
  const Frame frames[] = {
      {"the map wider than the floor, the mover in its middle", {-20, -60, 60, 60}, 10, 12, true, 4},
      {"no mover", {-20, -60, 60, 60}, 0, 0, false, 2},
      {"the map's edge across the floor", {-20, -60, 25, 60}, 10, 12, true, 5},
      {"the mover off the floor", {-20, -60, 60, 60}, 50, 52, true, 2},
  };
  const int a = split.axis, o = 1 - a;
  for (const Frame& fr : frames) {
    LightBox moving;
    if (fr.moving) {
      moving.lo[a] = fr.movingLo, moving.hi[a] = fr.movingHi;
      moving.lo[o] = -100, moving.hi[o] = 100;
    }
    // The map's rect across the sun (x along right, y along up; the floor is 0..40 or -40..0).
    ShadowSplit::Run runs[5];
    int count = 0;
    ASSERT_TRUE(split.Runs(fr.rect, moving, runs, count)) << fr.what;
    EXPECT_EQ(count, fr.runs) << fr.what;
    uint32_t at = 0;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(runs[i].from, at) << fr.what;
      at = runs[i].to;
      for (uint32_t t = runs[i].from; t < runs[i].to && !runs[i].shadowed; ++t) {
        const LightBox b = boxOf(t);
        const float mg = ShadowSplit::kMargin;
        EXPECT_GE(t, split.reached) << fr.what;
        if (fr.moving) {
          EXPECT_TRUE(b.hi[a] < fr.movingLo - mg || b.lo[a] > fr.movingHi + mg) << fr.what << ", triangle " << t;
        }
        EXPECT_TRUE(b.lo[a] >= fr.rect[a] + mg && b.hi[a] <= fr.rect[a + 2] - mg) << fr.what << ", triangle " << t;
      }
    }
    EXPECT_EQ(at, idx.size() / 3) << fr.what;
  }
  // A map that does not hold the floor across the axis: the floor is drawn whole.
  const float narrow[4] = {a == 0 ? -20.f : 5.f, a == 0 ? 5.f : -60.f, 60, 60};
  ShadowSplit::Run runs[5];
  int count = 0;
  EXPECT_FALSE(split.Runs(narrow, LightBox{}, runs, count));
}

TEST(ShadowSplitOrder, SmallOrBrokenMeshesAreLeftWhole) {
  const Quat sun = Quat::Euler(90, 0, 0);
  CasterGrid grid;
  grid.Finish();
  Floor floor;
  std::vector<uint32_t> idx = floor.idx;
  EXPECT_FALSE(SplitForShadows(sun, grid, floor.p, idx, idx.size()).used) << "below the triangle count";
  EXPECT_EQ(idx, floor.idx);
  idx.back() = uint32_t(floor.p.size());  // an index past the vertices
  const std::vector<uint32_t> broken = idx;
  EXPECT_FALSE(SplitForShadows(sun, grid, floor.p, idx, 1).used);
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
  MeshRenderer* Box(Vec3 at, Vec3 size, Color c) {
    Entity* e = engine_.CreateEntity("Box");
    e->transform().SetPosition(at);
    e->transform().SetLocalScale(size);
    auto* r = e->AddComponent<MeshRenderer>();
    r->color = c;
    return r;
  }
};

TEST_F(ShadowSplitDraw, TheSplitFloorLooksTheSameAsTheWholeShadowedOneWhileACasterCrossesIt) {
  // A floor of one cell, seen from above, a slanted sun from -x; a still box's shadow on one
  // part of it and a moving box (the bike) crossing it along z.
  Entity* camE = engine_.CreateEntity("Camera");
  camE->transform().SetPosition({32, 30, 32});
  camE->transform().SetEulerAngles({90, 0, 0});
  auto* cam = camE->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 32;
  cam->clear = "color";
  Entity* sunE = engine_.CreateEntity("Sun");
  sunE->transform().SetEulerAngles({60, 90, 0});
  auto* sun = sunE->AddComponent<Light>();
  sun->shadows = true;
  sun->shadowStrength = 1;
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
    // As planned: the floor's still-shadowed run, then the rest before, in and after the
    // mover's reach (with the mover off the floor, one plain run after the shadowed one).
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
