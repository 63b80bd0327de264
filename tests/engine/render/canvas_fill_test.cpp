// The canvas draws a picture that is white and opaque in every pixel (the panels' and the
// buttons' plain fill) as a solid quad: the pixels a look-up of it would give, in the solid
// quads' batch. Any other picture is still looked up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

constexpr int kW = 160, kH = 120;

struct Rgb {
  int r, g, b;
};

class CanvasFill : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    auto* cam = engine_.CreateEntity("Camera")->AddComponent<Camera>();
    cam->clear = "color";
    cam->clearColor = {0.4f, 0.4f, 0.4f, 1};  // 102 grey behind the quads
    renderer_->AddCanvasDrawer(0, [this](CanvasDrawList& list) {
      for (auto& q : quads_) {
        if (q.picture.empty()) list.Rect(q.rect, q.tint);
        else list.Image(q.rect, q.picture, q.tint);
      }
    });
  }
  struct Quad {
    PixelRect rect;
    std::string picture;  // empty: a plain rectangle
    Color tint;
  };
  // Pixel at screen x, y counted from the bottom left.
  static Rgb At(const PixelImage& img, int x, int y) {
    const uint8_t* p = img.At(x, img.height - 1 - y);
    return {p[0], p[1], p[2]};
  }
  // A 2 x 2 picture, white and opaque but for its top left texel.
  static PixelImage TwoByTwo(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    PixelImage p{2, 2, {}};
    p.rgba = {r, g, b, a, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    return p;
  }
  std::vector<Quad> quads_;
};

TEST_F(CanvasFill, WhitePicturesGiveTheirTintAndOthersShowTheirPixels) {
  const Color tint{0.2f, 0.4f, 0.8f, 1};
  const Color halfTint{0.2f, 0.4f, 0.8f, 0.5f};
  struct Case {
    const char* what;
    PixelImage picture;
    Color tint;
    Rgb topLeft, rest;  // the top left quadrant's middle, and the others'
  } cases[] = {
      {"white, opaque tint", TwoByTwo(255, 255, 255, 255), tint, {51, 102, 204}, {51, 102, 204}},
      // Premultiplied over the grey: tint * a + 102 * (1 - a).
      {"white, half-alpha tint", TwoByTwo(255, 255, 255, 255), halfTint, {77, 102, 153}, {77, 102, 153}},
      {"one black texel", TwoByTwo(0, 0, 0, 255), tint, {0, 0, 0}, {51, 102, 204}},
      {"one clear texel", TwoByTwo(255, 255, 255, 0), tint, {102, 102, 102}, {51, 102, 204}},
      {"one half-clear texel", TwoByTwo(255, 255, 255, 128), tint, {76, 102, 153}, {51, 102, 204}},
  };
  for (const Case& c : cases) {
    renderer_->SetImage("Runtime/fill", c.picture);
    quads_ = {{{40, 20, 80, 80}, "Runtime/fill", c.tint}};
    PixelImage img = Draw();
    // The texel middles: x 60 or 100, y 80 (top row) or 40; off the seam the filter
    // gives the texel itself.
    const struct {
      int x, y;
      Rgb want;
    } probes[] = {{59, 80, c.topLeft}, {100, 80, c.rest}, {59, 40, c.rest}, {100, 40, c.rest}};
    for (const auto& p : probes) {
      const Rgb got = At(img, p.x, p.y);
      EXPECT_NEAR(got.r, p.want.r, 2) << c.what << " at " << p.x << "," << p.y;
      EXPECT_NEAR(got.g, p.want.g, 2) << c.what << " at " << p.x << "," << p.y;
      EXPECT_NEAR(got.b, p.want.b, 2) << c.what << " at " << p.x << "," << p.y;
    }
    const Rgb outside = At(img, 20, 60);
    EXPECT_EQ(outside.r, 102) << c.what << ": beside the quad";
  }
}

TEST_F(CanvasFill, AWhitePictureJoinsThePlainRectanglesBatch) {
  renderer_->SetImage("Runtime/white", TwoByTwo(255, 255, 255, 255));
  renderer_->SetImage("Runtime/dotted", TwoByTwo(0, 0, 0, 255));
  const Color blue{0, 0, 1, 1};
  // Plain, white picture, plain: one solid batch, one draw.
  quads_ = {{{0, 0, 40, 40}, "", blue}, {{50, 0, 40, 40}, "Runtime/white", blue}, {{100, 0, 40, 40}, "", blue}};
  PixelImage img = Draw();
  EXPECT_EQ(renderer_->LastFrame().uiDraws, 1);
  for (int x : {20, 70, 120}) EXPECT_EQ(At(img, x, 20).b, 255) << "quad at x " << x;
  // A picture with one dark texel between them is looked up: three batches.
  quads_[1].picture = "Runtime/dotted";
  img = Draw();
  EXPECT_EQ(renderer_->LastFrame().uiDraws, 3);
  EXPECT_LT(At(img, 55, 35).b, 20) << "the dark texel";
  // The same name made white again is a plain fill again.
  renderer_->SetImage("Runtime/dotted", TwoByTwo(255, 255, 255, 255));
  img = Draw();
  EXPECT_EQ(renderer_->LastFrame().uiDraws, 1);
  EXPECT_EQ(At(img, 55, 35).b, 255);
}

}  // namespace
}  // namespace km
