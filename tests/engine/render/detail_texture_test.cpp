// Detail textures drawn through the real GL backend: meshes wearing different ones merge
// into one draw and each still shows its own, tiled as it was drawn alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/static_batches.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

constexpr int kW = 320, kH = 240;
// The boxes stand within one of the batches' cells (x and z from 0 to 128), and the camera
// looks at the cell's middle.
constexpr float kCamX = 64, kBoxZ = 10;

// A 2 x 2 checker of two colours, `cell` pixels a square (rows from the top).
PixelImage Checker(int cell, const uint8_t a[3], const uint8_t b[3]) {
  PixelImage p{2 * cell, 2 * cell, {}};
  for (int y = 0; y < 2 * cell; ++y)
    for (int x = 0; x < 2 * cell; ++x) {
      const uint8_t* c = ((x / cell) + (y / cell)) % 2 == 0 ? a : b;
      p.rgba.insert(p.rgba.end(), {c[0], c[1], c[2], 255});
    }
  return p;
}

class DetailTextures : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    engine_.CreateEntity("Settings")->AddComponent<RenderSettings>()->fog = false;
    // One world unit a pixel, looking along +z.
    Entity* camE = engine_.CreateEntity("Camera");
    camE->transform().SetPosition({kCamX, 0, 0});
    auto* cam = camE->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = kH / 2.0f;
    cam->clear = "color";
    cam->clearColor = Color::Black();
    // The sun straight along the view: the faces turned to the camera are fully lit.
    engine_.CreateEntity("Sun")->AddComponent<Light>()->shadows = false;
  }
  MeshRenderer* Box(Vec2 centre, Vec2 size, const char* texture, Vec2 tiling = {1, 1}) {
    Entity* e = engine_.CreateEntity("Box");
    e->transform().SetPosition({centre.x, centre.y, kBoxZ});
    e->transform().SetLocalScale({size.x, size.y, 1});
    auto* r = e->AddComponent<MeshRenderer>();
    r->color = {0.5f, 0.5f, 0.5f, 1};
    if (texture) {
      r->texture = {texture};
      r->detailTexture = true;
      r->textureTiling = tiling;
    }
    return r;
  }
  // The pixel at the given share (0..1) of a box's width and height, from its lower left.
  static const uint8_t* On(const PixelImage& img, Vec2 centre, Vec2 size, float fx, float fy) {
    const int x = int(float(kW) / 2 + centre.x - kCamX + (fx - 0.5f) * size.x);
    const int y = int(float(kH) / 2 + centre.y + (fy - 0.5f) * size.y);
    return img.At(x, img.height - 1 - y);
  }
};

TEST_F(DetailTextures, DifferentTexturesShareADrawAndEachKeepsItsOwnTiledLook) {
  const uint8_t bright[3] = {230, 128, 128}, dark[3] = {40, 128, 128};
  const uint8_t blue[3] = {128, 128, 240}, paleBlue[3] = {110, 128, 220};
  renderer_->SetImage("Runtime/redChecker", Checker(8, bright, dark));
  // Smaller than the array's layers: brought to their size.
  renderer_->SetImage("Runtime/blue", Checker(2, blue, paleBlue));
  // The checker tiled 2 x 1.5: its squares are a quarter of the box wide and a third high,
  // and a tiling of v that is not whole moves the rows unless it is kept from the bottom.
  const Vec2 aAt{35, 0}, aSize{60, 180}, bAt{100, 40}, bSize{50, 80}, cAt{100, -70}, cSize{50, 60};
  Box(aAt, aSize, "Runtime/redChecker", {2, 1.5f});
  Box(bAt, bSize, "Runtime/blue");
  Box(cAt, cSize, nullptr);

  PixelImage single = Draw();
  EXPECT_EQ(renderer_->LastFrame().meshDraws, 3) << "drawn one by one at first";
  PixelImage merged;
  for (int i = 0; i < StaticBatches::kSettleFrames + 1; ++i) merged = Draw();
  EXPECT_EQ(renderer_->LastFrame().meshDraws, 2)
      << "the two detail-textured boxes in one draw, the plain one in another";

  for (const PixelImage* img : {&single, &merged}) {
    const char* which = img == &single ? "one by one" : "merged";
    // Along the tiled box: the checker's columns alternate every quarter of its width...
    const uint8_t* p1 = On(*img, aAt, aSize, 0.125f, 0.5f);
    const uint8_t* p2 = On(*img, aAt, aSize, 0.375f, 0.5f);
    const uint8_t* p3 = On(*img, aAt, aSize, 0.625f, 0.5f);
    EXPECT_GT(std::abs(int(p1[0]) - int(p2[0])), 80) << which << ": the tiled checker's columns";
    EXPECT_NEAR(p1[0], p3[0], 8) << which << ": the checker repeats across the box";
    // ...and its rows every third of its height.
    const uint8_t* q1 = On(*img, aAt, aSize, 0.125f, 1.0f / 6);
    const uint8_t* q2 = On(*img, aAt, aSize, 0.125f, 0.5f);
    EXPECT_GT(std::abs(int(q1[0]) - int(q2[0])), 80) << which << ": the tiled checker's rows";
    // The other box wears its own texture, the plain one none.
    const uint8_t* b = On(*img, bAt, bSize, 0.5f, 0.5f);
    EXPECT_GT(int(b[2]), int(b[0]) + 30) << which << ": the blue texture on the second box";
    const uint8_t* c = On(*img, cAt, cSize, 0.5f, 0.5f);
    EXPECT_LT(std::abs(int(c[2]) - int(c[0])), 15) << which << ": the plain box stays grey";
  }
  // Merged, the picture is the one drawn box by box (the merged faces are cut finer).
  int worst = 0;
  double total = 0;
  for (size_t i = 0; i < single.rgba.size(); ++i) {
    const int d = std::abs(int(single.rgba[i]) - int(merged.rgba[i]));
    worst = std::max(worst, d);
    total += d;
  }
  EXPECT_LE(worst, 8) << "merged meshes look as they did drawn one by one";
  EXPECT_LT(total / double(single.rgba.size()), 1.0) << "mean difference per channel";
}

TEST_F(DetailTextures, AMissingDetailTextureIsDrawnPlainAndDoesNotStopTheOthers) {
  const uint8_t blue[3] = {128, 128, 240};
  renderer_->SetImage("Runtime/blue", Checker(4, blue, blue));
  const Vec2 aAt{20, 0}, aSize{30, 100}, bAt{64, 0}, bSize{30, 100}, cAt{108, 0}, cSize{30, 100};
  Box(aAt, aSize, "Textures/noSuchTexture");
  Box(bAt, bSize, "Runtime/blue");
  Box(cAt, cSize, nullptr);
  for (const bool merge : {false, true}) {
    PixelImage img = Draw();
    for (int i = 0; merge && i < StaticBatches::kSettleFrames + 1; ++i) img = Draw();
    const char* which = merge ? "merged" : "one by one";
    const uint8_t* a = On(img, aAt, aSize, 0.5f, 0.5f);
    const uint8_t* b = On(img, bAt, bSize, 0.5f, 0.5f);
    const uint8_t* c = On(img, cAt, cSize, 0.5f, 0.5f);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(int(a[k]), int(c[k]), 3) << which << ": the box without its texture as a plain one";
    EXPECT_GT(int(a[0]), 40) << which << ": and not black";
    EXPECT_GT(int(b[2]), int(b[0]) + 30) << which << ": the other keeps its texture";
  }
}

}  // namespace
}  // namespace km
