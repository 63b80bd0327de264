/*
 * Checks where layout puts rectangles on the screen and what follows from it: canvas scaling,
 * anchors and offsets, transforms, draw order, clipping and scrolling. The tests change screen
 * size, rectangles or transforms, call LayoutAll, and only then read the results. Sizes and
 * positions set on a UiRect are in canvas units, while screenRect and corners are in pixels, with
 * y growing upwards.
 */
#include <gtest/gtest.h>

#include "engine/ui/scroll_area.h"
#include "tests/engine/ui/ui_fixture.h"

namespace km {
namespace {

using uitest::UiFixture;
using UiLayout = UiFixture;

// The box is given by its lower-left corner and its size, in pixels.
void ExpectBox(const UiBox& b, float x, float y, float w, float h) {
  EXPECT_NEAR(b.x, x, 1e-3f);
  EXPECT_NEAR(b.y, y, 1e-3f);
  EXPECT_NEAR(b.w, w, 1e-3f);
  EXPECT_NEAR(b.h, h, 1e-3f);
}

TEST_F(UiLayout, ScalerMatchesWidthHeightOrBetween) {
  // The canvas is designed for 1920 by 1080. A match of 0 takes the width's ratio and 1 the
  // height's; between them the logarithms are blended. For 3840 by 1080 the ratios are 2 and 1, so
  // 0.5 gives 2^0.5 = 1.414, where a plain average would give 1.5.
  struct Case {
    int w, h;
    float match, factor;
  } cases[] = {
      {1920, 1080, 0, 1},    {1920, 1080, 1, 1},    {960, 540, 0, 0.5f},
      {1280, 1080, 0, 1280.0f / 1920}, {1280, 1080, 1, 1},
      {3840, 1080, 0.5f, 1.41421356f},  // log scale: sqrt(2 * 1)
      {1080, 1920, 0, 0.5625f},         {1080, 1920, 1, 1920.0f / 1080},
  };
  for (const auto& c : cases) {
    engine.Service<UiSystem>().SetScreenSize(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    engine.Service<UiSystem>().LayoutAll();
    EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-4f) << c.w << "x" << c.h << " m" << c.match;
    auto* r = canvasEntity->GetComponent<UiRect>();
    // The canvas size in its own units times the factor must give the screen again: at 1280 wide
    // and match 0, 1920 * 0.6667 = 1280.
    EXPECT_NEAR(r->localSize.x * c.factor, float(c.w), 0.01f);
  }
}

TEST_F(UiLayout, AnchorsPivotPositionAndOffsets) {
  auto& ui = engine.Service<UiSystem>();
  ui.SetScreenSize(960, 540);  // factor 0.5: canvas units are half a pixel
  Entity* panel = engine.CreateEntity("Panel", canvasEntity);
  auto* pr = panel->AddComponent<UiRect>();
  pr->Stretch();
  pr->SetOffsetMin({100, 0});   // narrowed by 100 on the left...
  pr->SetOffsetMax({-100, 0});  // ...and on the right
  Entity* corner = engine.CreateEntity("Corner", panel);
  auto* cr = corner->AddComponent<UiRect>();
  cr->anchorMin = cr->anchorMax = {1, 1};  // upper right of the panel
  // With anchor and pivot both at the upper right, anchoredPosition is the gap between the panel's
  // corner and this rectangle's own.
  cr->pivot = {1, 1};
  cr->anchoredPosition = {-10, -20};
  cr->sizeDelta = {200, 100};
  ui.LayoutAll();
  // The panel runs from 100 to 1820 of 1920 units, which is 50 to 910 in pixels: 860 wide. Size
  // stays in units, hence 1720.
  ExpectBox(pr->screenRect, 50, 0, 860, 540);
  EXPECT_NEAR(pr->Size().x, 1720, 1e-3f);
  // (1920-100-10) canvas units, minus 200 for the size, times 0.5.
  ExpectBox(cr->screenRect, (1820 - 10 - 200) * 0.5f, (1080 - 20 - 100) * 0.5f, 100, 50);
  EXPECT_EQ(pr->OffsetMin(), (Vec2{100, 0}));
  EXPECT_EQ(pr->OffsetMax(), (Vec2{-100, 0}));

  // SetSize keeps the anchors and grows around the pivot (the upper-right corner).
  cr->SetSize({300, 100});
  ui.LayoutAll();
  ExpectBox(cr->screenRect, (1820 - 10 - 300) * 0.5f, (1080 - 20 - 100) * 0.5f, 150, 50);
}

TEST_F(UiLayout, TransformOffsetsScalesAndRotatesAroundPivot) {
  auto& ui = engine.Service<UiSystem>();
  Entity* form = Box("Form", {960, 540}, {400, 200});
  auto* r = form->GetComponent<UiRect>();
  // The transform's position is added to the place the anchors give: 540 - 100 = 440. The scale
  // then halves 400 by 200 around the pivot in the middle.
  form->transform().SetLocalPosition({0, -100, 0});
  form->transform().SetLocalScale({0.5f, 0.5f, 1});
  ui.LayoutAll();
  ExpectBox(r->screenRect, 960 - 100, 440 - 50, 200, 100);

  form->transform().SetLocalScale({1, 1, 1});
  form->transform().SetLocalPosition({0, 0, 0});
  form->transform().SetLocalEulerAngles({0, 0, 90});  // counter-clockwise on screen
  ui.LayoutAll();
  // A quarter turn swaps width and height. Corner 0 was at (-200, -100) from the pivot and turns
  // to (100, -200), so it lands at (1060, 340).
  ExpectBox(r->screenRect, 960 - 100, 540 - 200, 200, 400);
  EXPECT_NEAR(r->corners[0].x, 1060, 1e-2f);  // the lower-left corner went to the lower right
  EXPECT_NEAR(r->corners[0].y, 340, 1e-2f);
  // Above the unrotated box, which ends at 640, but inside the turned one, which ends at 740.
  EXPECT_TRUE(r->ContainsScreenPoint({960, 700}));
  EXPECT_FALSE(r->ContainsScreenPoint({1100, 540}));  // inside the unrotated box only
}

TEST_F(UiLayout, DrawOrderFollowsSiblingsAndAlphaMultiplies) {
  auto& ui = engine.Service<UiSystem>();
  Entity* back = ImageBox("Back", {960, 540}, {400, 400});
  Entity* front = ImageBox("Front", {960, 540}, {200, 200});
  Entity* child = ImageBox("Child", {50, 50}, {20, 20}, back);
  back->AddComponent<AlphaGroup>()->alpha = 0.5f;
  child->AddComponent<AlphaGroup>()->alpha = 0.5f;
  ui.LayoutAll();
  auto names = [&] {
    std::vector<std::string> out;
    for (auto* g : ui.DrawList()) out.push_back(g->entity().Name());
    return out;
  };
  // A parent is drawn before its children, and its whole subtree before the next sibling.
  EXPECT_EQ(names(), (std::vector<std::string>{"Back", "Child", "Front"}));
  // Group alphas multiply down the tree: 0.5 * 0.5.
  EXPECT_FLOAT_EQ(child->GetComponent<Image>()->DrawColor().a, 0.25f);
  EXPECT_FLOAT_EQ(front->GetComponent<Image>()->DrawColor().a, 1.0f);

  // Child moves along with its parent, and the inactive Front drops out of the list.
  back->SetAsLastSibling();
  front->SetActive(false);
  ui.LayoutAll();
  EXPECT_EQ(names(), (std::vector<std::string>{"Back", "Child"}));
}

TEST_F(UiLayout, ScrollAreaClipsAndScrolls) {
  auto& ui = engine.Service<UiSystem>();
  Entity* view = Box("View", {960, 540}, {400, 300});
  auto* sa = view->AddComponent<ScrollArea>();
  UiRect* cr = ScrollContent(*sa, 900);
  Entity* content = &cr->entity();
  Entity* item = ImageBox("Item", {200, 50}, {100, 100}, content);  // bottom of the content
  ui.LayoutAll();
  // 1 is the top of the content and 0 the bottom. At the top the content reaches from 690 down to
  // -210, so the item's centre is at -160, outside the clip box.
  EXPECT_FLOAT_EQ(sa->VerticalPosition(), 1);
  auto* img = item->GetComponent<Image>();
  EXPECT_TRUE(img->clipped);
  ExpectBox(img->clipRect, 760, 390, 400, 300);
  EXPECT_EQ(UiRaycaster::Topmost(item->GetComponent<UiRect>()->ScreenCenter()), nullptr)
      << "hidden below the viewport";

  sa->SetVerticalPosition(0);
  ui.LayoutAll();
  // The range is what does not fit: 900 - 300 = 600. This lifts the item's centre from -160 to
  // 440, inside the view.
  EXPECT_FLOAT_EQ(cr->anchoredPosition.y, 600);
  EXPECT_EQ(UiRaycaster::Topmost(item->GetComponent<UiRect>()->ScreenCenter()), item);
  sa->ScrollBy(5000);  // kept inside the range
  EXPECT_FLOAT_EQ(cr->anchoredPosition.y, 600);
}

TEST_F(UiLayout, BadScreenSizeIsRefused) {
  auto& ui = engine.Service<UiSystem>();
  ui.SetScreenSize(0, -5);
  EXPECT_EQ(ui.ScreenWidth(), 1920);
  EXPECT_EQ(ui.ScreenHeight(), 1080);
}

}  // namespace
}  // namespace km
