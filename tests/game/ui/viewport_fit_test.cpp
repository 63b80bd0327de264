// The minimap's viewport at the four window shapes: square on screen, where the layout puts
// it, scaled like the buttons.
#include "game/ui/viewport_fit.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/ui/canvas.h"

namespace km::game {
namespace {

TEST(ViewportFit, TheMinimapKeepsItsShapeAndCornerAtEveryWindowShape) {
  Engine engine;
  Entity* e = engine.CreateEntity("MapCam");
  auto* fit = e->AddComponent<ViewportFit>();
  fit->anchor = {0, 1};
  fit->pivot = {0, 1};
  fit->offset = {29, -27};
  fit->size = {384, 384};
  Canvas canvas;  // the UI canvas's scaler: 1920 x 1080, the whole layout fits
  canvas.expand = true;
  struct Case {
    const char* shape;
    float w, h;
  } cases[] = {{"4:3", 1024, 768}, {"16:9", 1280, 720}, {"21:9", 1680, 720}, {"portrait", 720, 1280}};
  for (const auto& c : cases) {
    float scale = canvas.ScaleFactorFor(c.w, c.h);
    Vec2 pos, size;
    fit->ViewportFor(c.w, c.h, scale, pos, size);
    float pw = size.x * c.w, ph = size.y * c.h;
    EXPECT_NEAR(pw, ph, 0.01) << c.shape << ": not square";
    EXPECT_NEAR(pw, 384 * scale, 0.01) << c.shape << ": not scaled with the buttons";
    // 29 x 27 reference pixels in from the top left corner.
    EXPECT_NEAR(pos.x * c.w, 29 * scale, 0.01) << c.shape;
    EXPECT_NEAR((1 - pos.y - size.y) * c.h, 27 * scale, 0.01) << c.shape;
  }
  // The whole reference layout fits: at 21:9 the height sets the scale, in portrait the width.
  EXPECT_FLOAT_EQ(canvas.ScaleFactorFor(1680, 720), 720.0f / 1080);
  EXPECT_FLOAT_EQ(canvas.ScaleFactorFor(720, 1280), 720.0f / 1920);
  // Larger than a tiny screen: clamped inside it.
  Vec2 pos, size;
  fit->ViewportFor(240, 240, 1.0f, pos, size);
  EXPECT_LE(pos.x + size.x, 1.0f + 1e-6);
  EXPECT_GE(pos.y, 0.0f);
}

}  // namespace
}  // namespace km::game
