/*
 * Checks how pointer input finds its target on the canvas and which events come of it. The tests
 * place boxes at known pixels, send presses, moves and releases through UiEventSystem or Tap, run
 * a frame, then read click counters, an event log or the widget's own state. Entities made later
 * lie in front of their earlier siblings, so the order of creation decides which box is hit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/scroll_area.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_fixture.h"

namespace km {
namespace {

using uitest::UiFixture;
using UiEvents = UiFixture;

// Records every pointer event it gets, as "Name.Event".
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler,
              public IPointerClickHandler {
 public:
  // The log is borrowed, not owned: it must outlive every event that reaches the probe.
  explicit Probe(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(const PointerEventData&) override { Add("Down"); }
  void OnPointerUp(const PointerEventData&) override { Add("Up"); }
  void OnPointerEnter(const PointerEventData&) override { Add("Enter"); }
  void OnPointerExit(const PointerEventData&) override { Add("Exit"); }
  void OnPointerClick(const PointerEventData&) override { Add("Click"); }

 private:
  // Several probes share one log, so the entity's name tells them apart and the order between
  // entities can be checked, as in "A.Enter" before "Inner.Enter".
  void Add(const char* what) { log_->push_back(entity().Name() + "." + what); }
  std::vector<std::string>* log_;
};

TEST_F(UiEvents, RaycastListsEveryHitTopmostFirst) {
  ImageBox("A", {500, 500}, {400, 400});
  ImageBox("B", {500, 500}, {200, 200});
  Entity* c = ImageBox("C", {500, 500}, {100, 100});
  // C is made last and would be the first hit, but a graphic that is no raycast target is left out
  // of the list.
  c->GetComponent<Image>()->raycastTarget = false;
  auto hits = UiRaycaster::RaycastAll({500, 500});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].entity->Name(), "B");
  EXPECT_EQ(hits[1].entity->Name(), "A");
  EXPECT_GT(hits[0].order, hits[1].order);
  // A spans 300 to 700 and B 400 to 600, so x = 690 meets A alone and 800 meets neither.
  EXPECT_EQ(UiRaycaster::RaycastAll({690, 500}).size(), 1u);
  EXPECT_TRUE(UiRaycaster::RaycastAll({800, 500}).empty());
}

TEST_F(UiEvents, ClickGoesToTheTopmostButtonOnly) {
  int under = 0, over = 0;
  ButtonBox("Under", {500, 500}, {300, 300}, &under);
  ButtonBox("Over", {500, 500}, {100, 100}, &over);
  Tap({500, 500});
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  // Over ends at 550 on both axes, Under at 650.
  Tap({600, 600});  // only the larger button is there
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
}

TEST_F(UiEvents, ChildGraphicRoutesToTheParentButton) {
  int clicks = 0;
  Button* b = ButtonBox("Button", {500, 500}, {300, 100}, &clicks);
  // The position is counted from the button's lower-left corner, so (150, 50) in a 300 by 100
  // button is its centre. The label is what the ray hits, but it handles no click itself, so the
  // click goes up to the button.
  Entity* label = ImageBox("Label", {150, 50}, {200, 60}, &b->entity());
  ASSERT_EQ(UiRaycaster::Topmost({500, 500}), label);
  Tap({500, 500});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, ReleaseElsewhereIsNoClickAndTintFollowsPress) {
  int clicks = 0;
  Button* b = ButtonBox("Button", {500, 500}, {100, 100}, &clicks);
  auto* img = b->entity().GetComponent<Image>();
  auto& es = engine.Service<UiEventSystem>();
  es.PointerDown(0, {500, 500});
  Frame();
  EXPECT_TRUE(b->IsPressed());
  EXPECT_EQ(img->tint, b->pressedColor);
  // The button ends at 550, so this release is well outside it: the press ends and the tint goes
  // back, but no click is counted.
  es.PointerMove(0, {900, 900});
  es.PointerUp(0, {900, 900});
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(img->tint, b->normalColor);
}

TEST_F(UiEvents, AlphaGroupsGateInteractionAndPointerBlocking) {
  // A group or button that is not interactable still takes the hit, so neither counter moves. A
  // group that does not block raycasts takes its children out of the hits, and the same tap
  // reaches the button behind.
  struct Case {
    const char* what;
    bool interactable, blocks, buttonFlag;
    int frontClicks, backClicks;
  } cases[] = {
      {"plain", true, true, true, 1, 0},
      {"group not interactable", false, true, true, 0, 0},  // still blocks what is below
      {"group lets the pointer through", true, false, true, 0, 1},
      {"button not interactable", true, true, false, 0, 0},
  };
  for (const auto& c : cases) {
    int front = 0, back = 0;
    Button* bb = ButtonBox("Back", {500, 500}, {300, 300}, &back);
    // Made after Back, so it lies in front. Front sits at the middle of the group, which puts it
    // over Back's centre, where the tap lands.
    Entity* group = Box("Group", {500, 500}, {300, 300});
    auto* g = group->AddComponent<AlphaGroup>();
    g->interactable = c.interactable;
    g->blocksRaycasts = c.blocks;
    Button* fb = ButtonBox("Front", {150, 150}, {100, 100}, &front, group);
    fb->interactable = c.buttonFlag;
    Tap({500, 500});
    EXPECT_EQ(front, c.frontClicks) << c.what;
    EXPECT_EQ(back, c.backClicks) << c.what;
    // Both are removed at once, not at the end of a frame, so the next case's tap meets only its
    // own two buttons.
    DestroyImmediate(group);
    DestroyImmediate(&bb->entity());
  }
}

TEST_F(UiEvents, EnterExitDownUpClickOrderForMouseAndFinger) {
  std::vector<std::string> log;
  Entity* a = ImageBox("A", {300, 300}, {200, 200});
  a->AddComponent<Probe>(&log);
  Entity* inner = ImageBox("Inner", {100, 100}, {50, 50}, a);
  inner->AddComponent<Probe>(&log);
  auto& es = engine.Service<UiEventSystem>();

  // A spans 200 to 400 and Inner 275 to 325. Moving onto a child does not leave the parent, so
  // A.Exit comes only when the pointer leaves both, after Inner.Exit. Down, Up and Click go to
  // Inner alone, although A has a handler for them too.
  es.PointerMove(kMousePointer, {220, 220});  // over A only
  es.PointerMove(kMousePointer, {300, 300});  // over Inner, still inside A
  es.PointerDown(kMousePointer, {300, 300});
  es.PointerUp(kMousePointer, {300, 300});
  es.PointerMove(kMousePointer, {900, 900});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "Inner.Enter", "Inner.Down", "Inner.Up",
                                           "Inner.Click", "Inner.Exit", "A.Exit"}));
  log.clear();
  Tap({220, 220}, 3);  // a finger enters on touch and leaves on release
  EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Down", "A.Up", "A.Click", "A.Exit"}));
}

TEST_F(UiEvents, EventsForDestroyedOrHiddenTargetsAreDropped) {
  std::vector<std::string> log;
  Entity* panel = ImageBox("Panel", {300, 300}, {200, 200});
  panel->AddComponent<Probe>(&log);
  auto& es = engine.Service<UiEventSystem>();
  es.PointerDown(0, {300, 300});
  Frame();
  Destroy(panel);  // gone at the end of this frame
  // The release is sent while the panel still exists, yet it must get no Up, Click or Exit.
  es.PointerUp(0, {300, 300});
  Frame();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.Enter", "Panel.Down"}));

  log.clear();
  Entity* other = ImageBox("Other", {300, 300}, {200, 200});
  other->AddComponent<Probe>(&log);
  es.PointerDown(0, {300, 300});
  Frame();
  // Hiding acts like destroying here: the press was delivered, but nothing more is.
  other->SetActive(false);
  es.PointerUp(0, {300, 300});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"Other.Enter", "Other.Down"}));
}

TEST_F(UiEvents, DragMovesScrollAreaAndCancelsTheButtonClick) {
  int clicks = 0;
  Entity* view = ImageBox("View", {960, 540}, {400, 300});
  auto* sa = view->AddComponent<ScrollArea>();
  UiRect* cr = ScrollContent(*sa, 900);
  Entity* content = &cr->entity();
  ButtonBox("Item", {200, 850}, {300, 80}, &clicks, content);
  auto& es = engine.Service<UiEventSystem>();
  // The content's top starts at the view's top, 540 + 150 = 690. The item's centre is 850 up in a
  // content of 900, so 50 below that top: the press at 640 lands on it.
  es.PointerDown(0, {960, 640});
  es.PointerMove(0, {960, 645});  // under the threshold
  // This step passes the threshold and scrolls by its own length, 700 - 645 = 55, not by the 60
  // since the press.
  es.PointerMove(0, {960, 700});
  es.PointerUp(0, {960, 700});
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(cr->anchoredPosition.y, 55);  // moves under the threshold do not scroll
}

TEST_F(UiEvents, SliderFollowsThePointer) {
  Entity* e = ImageBox("Slider", {500, 500}, {400, 40});
  auto* s = e->AddComponent<Slider>();
  s->minValue = 0;
  s->maxValue = 10;
  s->wholeNumbers = true;
  Entity* fill = Box("Fill", {0, 0}, {0, 0}, e);
  s->fillRect = fill->GetComponent<UiRect>();
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  auto& es = engine.Service<UiEventSystem>();
  // The slider spans 300 to 700, so (380 - 300) / 400 = 0.2, which is 2 on a scale of 0 to 10.
  es.PointerDown(0, {380, 500});  // a fifth of the way
  es.PointerMove(0, {1000, 500});  // past the end: clamped
  es.PointerUp(0, {1000, 500});
  Frame();
  // The release repeats the last position, so it reports no third value.
  EXPECT_EQ(seen, (std::vector<float>{2, 10}));
  // The fill follows the value as a share of the range: 10 of 10 puts its right anchor at 1.
  EXPECT_FLOAT_EQ(fill->GetComponent<UiRect>()->anchorMax.x, 1);
  // NaN fails every ordered comparison, so a plain clamp could let it through. The value must end
  // at 0, the minimum here.
  s->SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(s->Value(), 0);
}

}  // namespace
}  // namespace km
