// Draws known scenes offscreen (SDL's offscreen driver, Mesa) and checks the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL2/SDL_image.h>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/static_batches.h"
#include "engine/render/ui_drawer.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

constexpr int kW = 320, kH = 240;

struct Rgb {
  int r, g, b;
};

class RenderOffscreen : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    engine_.Service<UiSystem>().SetScreenSize(kW, kH);
    // No fog: unlit colours must arrive exactly.
    engine_.CreateEntity("Settings")->AddComponent<RenderSettings>()->fog = false;
  }
  // An orthographic camera where one world unit is one pixel, origin at the screen centre.
  Camera* PixelCamera() {
    Entity* e = engine_.CreateEntity("Camera");
    e->transform().SetPosition({0, 0, -10});
    auto* c = e->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = kH / 2.0f;
    c->clear = "color";
    c->clearColor = Color::Black();
    return c;
  }
  MeshRenderer* Quad(Vec2 centre, Vec2 size, Color c, bool unlit = true) {
    Entity* e = engine_.CreateEntity("Quad");
    e->transform().SetPosition({centre.x, centre.y, 0});
    e->transform().SetLocalScale({size.x, size.y, 1});
    auto* r = e->AddComponent<MeshRenderer>();
    r->color = c;
    r->unlit = unlit;
    return r;
  }
  // Pixel at screen x, y counted from the bottom left.
  static Rgb At(const PixelImage& img, int x, int y) {
    const uint8_t* p = img.At(x, img.height - 1 - y);
    return {p[0], p[1], p[2]};
  }
  static void ExpectNear(Rgb got, Rgb want, int tol, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, tol) << where;
    EXPECT_NEAR(got.g, want.g, tol) << where;
    EXPECT_NEAR(got.b, want.b, tol) << where;
  }

};

TEST_F(RenderOffscreen, ColouredQuadsLandAtTheirPlaces) {
  PixelCamera();
  struct Case {
    const char* name;
    Vec2 centre;
    Color color;
    Rgb want;
  } cases[] = {{"red left", {-80, 50}, Color::Red(), {255, 0, 0}},
               {"green right", {80, 50}, Color::Green(), {0, 255, 0}},
               {"blue low", {0, -60}, Color::Blue(), {0, 0, 255}},
               {"grey", {-100, -80}, {0.5f, 0.5f, 0.5f, 1}, {128, 128, 128}}};
  for (auto& c : cases) Quad(c.centre, {40, 40}, c.color);
  PixelImage img = Draw();
  for (auto& c : cases) {
    int cx = kW / 2 + int(c.centre.x), cy = kH / 2 + int(c.centre.y);
    ExpectNear(At(img, cx, cy), c.want, 1, c.name);
    // Just inside and just outside the 40 x 40 edge.
    ExpectNear(At(img, cx + 18, cy + 18), c.want, 1, std::string(c.name) + " inner corner");
    ExpectNear(At(img, cx + 23, cy), {0, 0, 0}, 0, std::string(c.name) + " right of it");
    ExpectNear(At(img, cx, cy - 23), {0, 0, 0}, 0, std::string(c.name) + " below it");
  }
  EXPECT_EQ(renderer_->LastFrame().cameras, 1);
}

TEST_F(RenderOffscreen, ExposureScalesTheWholeViewAndZeroIsBlack) {
  Camera* cam = PixelCamera();
  cam->clearColor = {0, 0, 1, 1};
  Quad({0, 0}, {60, 60}, Color::White());
  for (float exposure : {1.0f, 0.5f, 0.0f}) {
    cam->exposure = exposure;
    PixelImage img = Draw();
    int v = int(std::lround(255 * exposure));
    ExpectNear(At(img, kW / 2, kH / 2), {v, v, v}, 1, "quad at exposure " + std::to_string(exposure));
    ExpectNear(At(img, 5, 5), {0, 0, v}, 1, "clear colour at exposure " + std::to_string(exposure));
  }
}

// The sky dome stops a little below the horizon (the ground hides the rest); the camera's
// clear paints what lies under its lowest ring in that ring's colour, so the sky stays
// whole and without a seam wherever no ground covers it.
TEST_F(RenderOffscreen, TheSkyIsWholeBelowTheHorizonWhereNoGroundIs) {
  auto* rs = engine_.FindObjectOfType<RenderSettings>();
  rs->skyTop = {0.1f, 0.2f, 0.9f, 1};
  rs->skyHorizon = {0.9f, 0.9f, 0.8f, 1};
  rs->skyBottom = {0.2f, 0.6f, 0.1f, 1};
  Entity* e = engine_.CreateEntity("Camera");
  e->AddComponent<Camera>();
  const float down = std::sqrt(std::sin(5 * kDeg2Rad));
  const Color c = Lerp(rs->skyHorizon, rs->skyBottom, down);
  const Rgb lowest{int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
  // Straight down: nothing of the dome is in view.
  e->transform().SetEulerAngles({85, 0, 0});
  PixelImage img = Draw();
  for (auto [x, y] : {std::pair{kW / 2, kH / 2}, {3, 3}, {kW - 3, kH - 3}})
    ExpectNear(At(img, x, y), lowest, 2, "looking down at " + std::to_string(x) + "," + std::to_string(y));
  // Level: the horizon across the middle, the lowest ring's colour at the bottom, and from
  // the top to the bottom no step between rows bigger than the gradient's own.
  e->transform().SetEulerAngles({0, 0, 0});
  img = Draw();
  ExpectNear(At(img, kW / 2, kH / 2), {230, 230, 204}, 8, "the horizon");
  ExpectNear(At(img, kW / 2, 2), lowest, 2, "the bottom row");
  for (int y = 1; y < kH; ++y) {
    const Rgb a = At(img, kW / 2, y - 1), b = At(img, kW / 2, y);
    const int step = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    EXPECT_LE(step, 16) << "between rows " << y - 1 << " and " << y;
  }
}

TEST_F(RenderOffscreen, MeshTexturesAreUprightAndRunTimePicturesReplaceThemselves) {
  PixelCamera();
  // An 8 x 8 picture in quarters: red top left, green top right, blue bottom left, white
  // bottom right (rows from the top).
  PixelImage pic{8, 8, {}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool right = x >= 4, bottom = y >= 4;
      uint8_t r = (!right && !bottom) || (right && bottom) ? 255 : 0;
      uint8_t g = (right && !bottom) || (right && bottom) ? 255 : 0;
      uint8_t b = bottom ? 255 : 0;
      pic.rgba.insert(pic.rgba.end(), {r, g, b, 255});
    }
  renderer_->SetImage("Runtime/quads", pic);
  MeshRenderer* q = Quad({0, 0}, {100, 100}, Color::White());
  q->texture = {"Runtime/quads"};
  PixelImage img = Draw();
  struct Probe {
    const char* where;
    int dx, dy;
    Rgb want;
  } probes[] = {{"upper left", -25, 25, {255, 0, 0}},
                {"upper right", 25, 25, {0, 255, 0}},
                {"lower left", -25, -25, {0, 0, 255}},
                {"lower right", 25, -25, {255, 255, 255}}};
  for (auto& p : probes) ExpectNear(At(img, kW / 2 + p.dx, kH / 2 + p.dy), p.want, 2, p.where);
  // A new picture under the same name is uploaded again.
  PixelImage grey{1, 1, {100, 100, 100, 255}};
  renderer_->SetImage("Runtime/quads", grey);
  ExpectNear(At(Draw(), kW / 2 + 40, kH / 2 + 40), {100, 100, 100}, 2, "replaced picture");
}

TEST_F(RenderOffscreen, TheSunLightsTheFloorAndItsShadowDarkensIt) {
  // Looking straight down onto a white floor; a dark box floats above it and the sun comes
  // in slanted from -x, so the box's shadow lands beside it at +x, in view.
  Camera* cam = TopDownCamera({0, 20, 0});
  Light* sun = SlantedShadowingSun();
  auto* floor = Quad({0, 0}, {1, 1}, Color::White(), false);
  floor->transform().SetLocalScale({30, 0.1f, 30});
  auto* box = Quad({0, 0}, {1, 1}, {0.2f, 0.2f, 0.2f, 1}, false);
  box->transform().SetPosition({0, 5, 0});
  box->transform().SetLocalScale({3, 1, 3});

  PixelImage shadowed = Draw();
  sun->shadows = false;
  PixelImage plain = Draw();
  Vec3 inShadow = cam->WorldToScreenPoint({2.9f, 0.05f, 0});
  Vec3 open = cam->WorldToScreenPoint({-5, 0.05f, 0});
  Vec3 boxTop = cam->WorldToScreenPoint({0, 5.5f, 0});
  ASSERT_GT(inShadow.x, kW / 2) << "+x is to the right on screen";
  Rgb openLit = At(shadowed, int(open.x), int(open.y));
  EXPECT_GT(openLit.r, 150) << "the open floor is lit";
  ExpectNear(At(plain, int(open.x), int(open.y)), openLit, 2, "open floor, shadows off");
  Rgb under = At(shadowed, int(inShadow.x), int(inShadow.y));
  Rgb underPlain = At(plain, int(inShadow.x), int(inShadow.y));
  ExpectNear(underPlain, openLit, 3, "the same floor spot with shadows off");
  EXPECT_LT(under.r, openLit.r - 60) << "the box's shadow";
  EXPECT_LT(At(shadowed, int(boxTop.x), int(boxTop.y)).r, openLit.r) << "dark box top";
  // Turning the sun off leaves only the ambient light.
  sun->entity().SetActive(false);
  PixelImage dark = Draw();
  EXPECT_LT(At(dark, int(open.x), int(open.y)).r, openLit.r - 60);
}

TEST_F(RenderOffscreen, StillMeshesMergeWithoutChangingThePictureAndMoversComeOut) {
  Entity* camE = engine_.CreateEntity("Camera");
  camE->transform().SetPosition({0, 14, -14});
  camE->transform().SetEulerAngles({45, 0, 0});
  auto* cam = camE->AddComponent<Camera>();
  cam->clear = "color";
  Entity* sunE = engine_.CreateEntity("Sun");
  sunE->transform().SetEulerAngles({50, 30, 0});
  sunE->AddComponent<Light>()->shadows = true;
  auto* floor = Quad({0, 0}, {1, 1}, {0.3f, 0.3f, 0.3f, 1}, false);
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->transform().SetLocalScale({40, 1, 40});
  // Differently coloured boxes of one material, one turned and one mirrored.
  const Color colours[] = {Color::Red(), Color::Green(), Color::Blue(), {1, 1, 0, 1}};
  MeshRenderer* boxes[4];
  for (int i = 0; i < 4; ++i) {
    boxes[i] = Quad({float(i) * 3 - 4.5f, 0.5f}, {1, 1}, colours[i], false);
    boxes[i]->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
  }
  boxes[1]->transform().SetEulerAngles({0, 30, 0});
  boxes[2]->transform().SetLocalScale({-1.5f, 1.5f, 1.5f});

  auto& gl = dynamic_cast<GlRenderBackend&>(renderer_->Backend());
  PixelImage single = Draw();
  EXPECT_EQ(gl.MergedMeshes(), 0u) << "nothing is merged before it has kept still";
  PixelImage merged;
  for (int i = 0; i < StaticBatches::kSettleFrames + 1; ++i) merged = Draw();
  EXPECT_EQ(gl.MergedMeshes(), 5u) << "the boxes and the floor merge";
  // Merged meshes are cut finer, so their per-vertex highlights differ a little.
  int worst = 0;
  double total = 0;
  for (size_t i = 0; i < single.rgba.size(); ++i) {
    int d = std::abs(int(single.rgba[i]) - int(merged.rgba[i]));
    worst = std::max(worst, d);
    total += d;
  }
  EXPECT_LE(worst, 6) << "merged meshes look as they did drawn one by one";
  EXPECT_LT(total / double(single.rgba.size()), 1.0) << "mean difference per channel";

  // Merged meshes take their lamps per vertex: the floor is cut fine enough for a pool.
  Entity* lampE = engine_.CreateEntity("Lamp");
  lampE->transform().SetPosition({4, 1.5f, -5});
  auto* lamp = lampE->AddComponent<Light>();
  lamp->type = "point";
  lamp->range = 7;
  lamp->color = {1, 0.5f, 0.1f, 1};
  lamp->intensity = 2;
  PixelImage lit = Draw();
  Vec3 pool = cam->WorldToScreenPoint({4, 0, -5}), far = cam->WorldToScreenPoint({-6, 0, -5});
  Rgb poolBefore = At(merged, int(pool.x), int(pool.y)), poolNow = At(lit, int(pool.x), int(pool.y));
  EXPECT_GT(poolNow.r - poolNow.b, poolBefore.r - poolBefore.b + 25) << "a warm pool under the lamp";
  ExpectNear(At(lit, int(far.x), int(far.y)), At(merged, int(far.x), int(far.y)), 2,
             "the floor out of the lamp's reach");
  lampE->SetActive(false);

  // A merged box that moves is drawn at its new place from the next frame on.
  Vec3 was = cam->WorldToScreenPoint({-4.5f, 1.25f, 0});
  Vec3 now = cam->WorldToScreenPoint({-4.5f, 1.25f, 6});
  Rgb redBefore = At(merged, int(was.x), int(was.y));
  EXPECT_GT(redBefore.r, redBefore.g + 60) << "the red box";
  boxes[0]->transform().SetPosition({-4.5f, 0.5f, 6});
  PixelImage moved = Draw();
  EXPECT_EQ(gl.MergedMeshes(), 4u) << "the moved box comes out of the batches";
  Rgb atNew = At(moved, int(now.x), int(now.y)), atOld = At(moved, int(was.x), int(was.y));
  EXPECT_GT(atNew.r, atNew.g + 60) << "the red box at its new place";
  EXPECT_LT(atOld.r, atOld.g + 30) << "no red box left where it was";
  // The others stay as they were.
  Vec3 green = cam->WorldToScreenPoint({-1.5f, 1.25f, 0});
  ExpectNear(At(moved, int(green.x), int(green.y)), At(merged, int(green.x), int(green.y)), 3,
             "the green box");
}

TEST_F(RenderOffscreen, ClipRectanglesCutItemsAndNineSliceKeepsCorners) {
  PixelCamera();
  renderer_->AddCanvasDrawer(0, [&](CanvasDrawList& list) {
    list.PushClip({0, 0, 100, kH});  // a scroll area's viewport: the left 100 pixels
    list.Rect({60, 100, 80, 40}, Color::Green());
    list.PopClip();
    list.PushAlpha(0.5f);
    list.PushAlpha(0.5f);  // nested groups multiply
    list.Rect({200, 100, 40, 40}, Color::White());
    list.PopAlpha();
    list.PopAlpha();
    list.Rect({200, 20, 40, 40}, Color::Red());
  });
  PixelImage img = Draw();
  ExpectNear(At(img, 80, 120), {0, 255, 0}, 1, "inside the clip");
  ExpectNear(At(img, 120, 120), {0, 0, 0}, 0, "cut by the clip");
  ExpectNear(At(img, 220, 120), {64, 64, 64}, 2, "quarter alpha");
  ExpectNear(At(img, 220, 40), {255, 0, 0}, 1, "after the groups ended");

  // Nine-slice geometry: the corners keep their picture size whatever the frame's size.
  CanvasDrawList list;
  list.NineSlice({0, 0, 200, 100}, "Pictures/frame", {10, 10, 10, 10}, {40, 40});
  ASSERT_EQ(list.Items().size(), 9u);
  const CanvasItem& lowerLeft = list.Items()[0];
  EXPECT_FLOAT_EQ(lowerLeft.rect.w, 10);
  EXPECT_FLOAT_EQ(lowerLeft.rect.h, 10);
  EXPECT_FLOAT_EQ(lowerLeft.uv.x, 0);
  EXPECT_FLOAT_EQ(lowerLeft.uv.z, 0.25f);
  EXPECT_FLOAT_EQ(lowerLeft.uv.w, 1);  // the picture's bottom row
  const CanvasItem& middle = list.Items()[4];
  EXPECT_FLOAT_EQ(middle.rect.w, 180);
  EXPECT_FLOAT_EQ(middle.rect.h, 80);
  // A frame smaller than its borders shrinks them evenly instead of overlapping.
  list.Clear();
  list.NineSlice({0, 0, 10, 100}, "Pictures/frame", {10, 10, 10, 10}, {40, 40});
  EXPECT_FLOAT_EQ(list.Items()[0].rect.w, 5);
}

TEST_F(RenderOffscreen, ChineseAndLatinTextIsDrawnWithRealGlyphs) {
  ASSERT_FALSE(Fonts::FindFontFile().empty()) << "fonts-wqy-microhei is needed";
  PixelCamera();
  // Four distinct Chinese characters, each in its own box, and a Latin word.
  const char* chars[] = {"你", "好", "世", "界"};
  renderer_->AddCanvasDrawer(0, [&](CanvasDrawList& list) {
    for (int i = 0; i < 4; ++i)
      list.Text({20.f + 60.f * float(i), 150, 50, 50}, chars[i], 40, Color::White());
    list.Text({20, 40, 280, 40}, "Kestrel 摩托", 28, Color::White(), CanvasTextAlign::Left);
  });
  PixelImage img = Draw();
  auto coverage = [&](int x0, int y0, int w, int h, std::vector<int>* pattern = nullptr) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        bool on = At(img, x, y).r > 128;
        n += on;
        if (pattern) pattern->push_back(on);
      }
    return n;
  };
  std::vector<int> patterns[4];
  for (int i = 0; i < 4; ++i) {
    int n = coverage(20 + 60 * i, 150, 50, 50, &patterns[i]);
    // A CJK glyph at 40 px covers a fair part of its box, never all of it.
    EXPECT_GT(n, 150) << chars[i] << " has ink";
    EXPECT_LT(n, 50 * 50 / 2) << chars[i] << " is not a filled box";
  }
  // A missing-glyph box would look the same for every character.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(patterns[i], patterns[j]) << chars[i] << chars[j];
  // The gaps between the boxes and the space above the line stay empty.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(coverage(72 + 60 * i, 150, 6, 50), 0) << "gap " << i;
  EXPECT_EQ(coverage(0, 100, kW, 40), 0);
  EXPECT_GT(coverage(20, 40, 280, 40), 200) << "the Latin and Chinese line";
}

// A timer's text changes every frame: the pictures of its old values go within a few
// frames (they held megabytes of the driver's memory in a ride), while a label drawn every
// frame keeps its one picture and still shows.
TEST_F(RenderOffscreen, PicturesOfTextsNoLongerDrawnGoWithinAFewFrames) {
  ASSERT_FALSE(Fonts::FindFontFile().empty()) << "fonts-wqy-microhei is needed";
  PixelCamera();
  auto& gl = static_cast<GlRenderBackend&>(renderer_->Backend());
  int tick = 0;
  bool timer = true;
  renderer_->AddCanvasDrawer(0, [&](CanvasDrawList& list) {
    list.Text({20, 150, 280, 50}, "Kestrel", 40, Color::White());
    if (timer) list.Text({20, 40, 280, 50}, "00:" + std::to_string(100 + tick), 40, Color::White());
  });
  size_t most = 0;
  for (tick = 0; tick < 90; ++tick) {
    Draw();
    most = std::max(most, gl.TextPictures());
  }
  // The label, the timer's current value and no more than a few frames' old values.
  EXPECT_LE(most, 6u);
  timer = false;
  PixelImage img;
  for (int i = 0; i < 8; ++i) img = Draw();
  EXPECT_EQ(gl.TextPictures(), 1u) << "only the label is still drawn";
  int ink = 0;
  for (int y = 150; y < 200; ++y)
    for (int x = 20; x < 300; ++x) ink += At(img, x, y).r > 128;
  EXPECT_GT(ink, 150) << "the label is still drawn";
}

TEST_F(RenderOffscreen, UiImagesTextsAndAlphaGroupsFromEngineUi) {
  PixelCamera();
  InstallUiDrawing(engine_);
  Entity* root = engine_.CreateEntity("Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->scaleWithScreenSize = false;
  auto box = [&](const char* name, Vec2 centre, Vec2 size, Entity* parent) {
    Entity* e = engine_.CreateEntity(name, parent);
    auto* r = e->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = centre;
    r->sizeDelta = size;
    return e;
  };
  box("Red", {60, 180}, {60, 40}, root)->AddComponent<Image>()->color = Color::Red();
  Entity* faded = box("Faded", {200, 180}, {60, 40}, root);
  faded->AddComponent<AlphaGroup>()->alpha = 0.5f;
  faded->AddComponent<Image>()->color = Color::White();
  Entity* label = box("Label", {160, 60}, {300, 60}, root);
  auto* text = label->AddComponent<Text>();
  text->text = "开始游戏";
  text->fontSize = 40;
  PixelImage img = Draw();
  ExpectNear(At(img, 60, 180), {255, 0, 0}, 1, "red image");
  ExpectNear(At(img, 95, 180), {0, 0, 0}, 0, "beside the red image");
  ExpectNear(At(img, 200, 180), {128, 128, 128}, 2, "white at half alpha");
  int ink = 0;
  for (int y = 30; y < 90; ++y)
    for (int x = 10; x < 310; ++x) ink += At(img, x, y).r > 128;
  EXPECT_GT(ink, 300) << "the label's glyphs";
}

// Bold labels come from the layout's Text; the same words drawn bold must carry more ink
// than drawn regular, in both scripts.
TEST_F(RenderOffscreen, BoldTextFromEngineUiIsHeavierThanRegular) {
  ASSERT_FALSE(Fonts::FindFontFile().empty()) << "fonts-wqy-microhei is needed";
  PixelCamera();
  InstallUiDrawing(engine_);
  Entity* root = engine_.CreateEntity("Canvas");
  root->AddComponent<Canvas>()->scaleWithScreenSize = false;
  auto label = [&](const char* name, float y, bool bold) {
    Entity* e = engine_.CreateEntity(name, root);
    auto* r = e->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = {160, y};
    r->sizeDelta = {300, 60};
    auto* t = e->AddComponent<Text>();
    t->text = "Start 开始";
    t->fontSize = 36;
    t->bold = bold;
  };
  label("Regular", 180, false);
  label("Bold", 60, true);
  PixelImage img = Draw();
  auto ink = [&](int y0) {
    int n = 0;
    for (int y = y0; y < y0 + 60; ++y)
      for (int x = 10; x < 310; ++x) n += At(img, x, y).r > 128;
    return n;
  };
  int regular = ink(150), bold = ink(30);
  EXPECT_GT(regular, 300) << "the regular label has glyphs";
  // Emboldening widens every stroke: well over a tenth more ink, not a rounding wobble.
  EXPECT_GT(bold, regular + regular / 10) << "regular " << regular << ", bold " << bold;
}

TEST_F(RenderOffscreen, FramePicturesStretchWithTheirCornersKept) {
  int pw = 0, ph = 0;
  ASSERT_TRUE(PictureSize("Pictures/frame_panel", pw, ph)) << "the build makes the pictures";
  PixelCamera();
  InstallUiDrawing(engine_);
  Entity* root = engine_.CreateEntity("Canvas");
  root->AddComponent<Canvas>()->scaleWithScreenSize = false;
  Entity* e = engine_.CreateEntity("Card", root);
  auto* r = e->AddComponent<UiRect>();
  r->anchorMin = r->anchorMax = {0, 0};
  r->anchoredPosition = {160, 120};
  r->sizeDelta = {110, 110};  // well under the 256-pixel picture
  e->AddComponent<Image>()->sprite = {"Pictures/frame_panel"};
  PixelImage img = Draw();
  // Along the middle row from the left edge: the blue rim stays as thick as in the picture
  // (a stretched picture would widen it), then the white fill.
  int y = 120, x0 = 160 - 55;
  auto blue = [&](int x) { return At(img, x, y).b > 180 && At(img, x, y).r < 150; };
  int start = 0;
  while (start < 8 && !blue(x0 + start)) ++start;  // the picture's soft outer pixel
  int rim = 0;
  while (rim < 60 && blue(x0 + start + rim)) ++rim;
  if (rim == 0)
    for (int x = x0; x < x0 + 40; ++x)
      ADD_FAILURE() << x << ": " << At(img, x, y).r << "," << At(img, x, y).g << "," << At(img, x, y).b;
  // The same count along the picture's own middle row; squeezed to 110 of 256 the rim
  // would shrink to under half.
  auto file = Resources::FindFile("Pictures/frame_panel", {".png"});
  ASSERT_TRUE(file);
  SDL_Surface* raw = IMG_Load(file->c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* pic = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  auto picBlue = [&](int x) {
    const uint8_t* p = static_cast<uint8_t*>(pic->pixels) + (pic->h / 2) * pic->pitch + x * 4;
    return p[3] > 200 && p[2] > 180 && p[0] < 150;
  };
  int picStart = 0, picRim = 0;
  while (picStart < 8 && !picBlue(picStart)) ++picStart;
  while (picRim < 60 && picBlue(picStart + picRim)) ++picRim;
  SDL_FreeSurface(pic);
  ASSERT_GT(picRim, 6);
  EXPECT_NEAR(rim, picRim, 2) << "drawn rim " << rim << ", picture rim " << picRim;
  Rgb fill = At(img, 160, 120);
  EXPECT_GT(fill.r, 240);
  EXPECT_GT(fill.g, 240);
}

}  // namespace
}  // namespace km
