// The ride's four panel layouts, opened on a running level, against the look of the game's
// UI: margins, paddings and gaps, touch target sizes, type sizes, and both languages.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "game/panels/lost_panel.h"
#include "game/panels/pause_panel.h"
#include "game/panels/win_panel.h"
#include "game/ui/language_text_component.h"
#include "tests/game/ride/ride_fixture.h"
#include "tests/game/ui/canvas_box.h"

namespace km::game::testing {
namespace {

// In canvas units: the margin to the screen edge, the padding inside a card, the space between
// neighbours and the smallest side of a touch button.
constexpr float kEdge = 60, kPad = 60, kGap = 40, kTouchMin = 120;
constexpr float kSlack = 0.5f;  // canvas units lost to float rounding

class RideLayouts : public RideTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
    // loaded level and a live display.
    ASSERT_NE(Load("Level1"), nullptr);
    BrawnManager& store = BrawnManager::Instance();
    store.SetBrawns(5);
    store.SetLevels(1);
    store.tempModeId = 1;  // level mode: every button of the outcome panels is there
    store.tempLevelId = 1;
  }

  // The canvas as a box with its origin at 0, 0. In these boxes y grows upward, so y is the bottom
  // edge and yMax the top.
  UiBox CanvasArea() {
    const UiRect& canvas = *UIManager::Instance().canvasTrans()->GetComponent<UiRect>();
    return {0, 0, canvas.localSize.x, canvas.localSize.y};
  }
  // The space between two boxes: the larger of the horizontal and vertical gaps, negative
  // when they overlap.
  static float Gap(const UiBox& a, const UiBox& b) {
    // At most one of the two differences is positive for boxes of real size, whichever comes
    // first. With a from 0 to 100 and b from 140 to 200 it is max(40, -200) = 40; overlapping
    // boxes give a negative number on both axes.
    float gx = std::max(b.x - a.xMax(), a.x - b.xMax());
    float gy = std::max(b.y - a.yMax(), a.y - b.yMax());
    return std::max(gx, gy);
  }
  void ExpectApart(const std::vector<Entity*>& parts, float gap) {
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_GE(Gap(CanvasBox(*parts[i]), CanvasBox(*parts[j])), gap - kSlack)
            << parts[i]->Name() << " and " << parts[j]->Name();
  }
  // Visits the parent before its children and does not ask whether an entity is active, so hidden
  // texts are checked as well.
  static void ForEachEntity(Entity& e, const std::function<void(Entity&)>& fn) {
    fn(e);
    for (size_t i = 0; i < e.ChildCount(); ++i) ForEachEntity(*e.Child(i), fn);
  }
  // Every text carries both languages, at the size of its role. The display's read-outs
  // are written by the display in the current language (ride_display_test.cpp).
  void ExpectTexts(BasePanel& panel) {
    // Counts the texts that were really checked, so that a panel where none is found fails instead
    // of passing unexamined.
    int texts = 0;
    ForEachEntity(panel.entity(), [&](Entity& e) {
      const Text* t = e.GetComponent<Text>();
      if (!t) return;
      if (e.Parent() && e.Parent()->Parent() && e.Parent()->Parent()->Name() == "Readout") return;
      // The win card's times are written by the panel in the current language (win_times_test).
      if (e.Parent() && e.Parent()->Name() == "Times") return;
      ++texts;
      const auto* lang = e.GetComponent<LanguageTextComponent>();
      // Inside the lambda a failed assertion leaves this call alone: the walk goes on with the
      // next entity, and lang is not dereferenced when null.
      ASSERT_NE(lang, nullptr) << e.Name() << " under " << e.Parent()->Name();
      EXPECT_FALSE(lang->ChineseText.empty()) << e.Parent()->Name();
      EXPECT_FALSE(lang->EnglishText.empty()) << e.Parent()->Name();
      const std::string role = e.Parent()->Name();
      // A title or button label takes its role from the parent's name, while the message is
      // recognised by its own: 56 for a title, 40 for the message, 44 for the rest.
      int size = role == "Title" ? 56 : e.Name() == "Message" ? 40 : 44;
      EXPECT_EQ(t->fontSize, size) << role << "/" << e.Name();
    });
    EXPECT_GT(texts, 0);
  }
};

TEST_F(RideLayouts, DialogCardsKeepTheirPaddingAndGapsWithNothingOverlapping) {
  struct Case {
    const char* panel;
    std::function<BasePanel*()> show;
  } cases[] = {
      {"PausePanel", [] { return UIManager::Instance().ShowPanel<PausePanel>(); }},
      {"WinPanel", [] { return UIManager::Instance().ShowPanel<WinPanel>(); }},
      {"LostPanel", [] { return UIManager::Instance().ShowPanel<LostPanel>(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.panel);
    BasePanel* panel = c.show();
    ASSERT_NE(panel, nullptr);
    Frames(90);  // opening and button pop-in are over
    Entity& form = panel->formTransForm->entity();
    UiBox card = CanvasBox(form);
    std::vector<Entity*> parts;
    for (const char* name : {"Title", "Message", "RestartBtn", "HomeBtn"})
      parts.push_back(form.Find(name));
    // The pause card offers a resume button where the two outcome cards have the next button.
    // Level mode from the set-up keeps that button on the lost card.
    parts.push_back(form.Find(c.panel == std::string("PausePanel") ? "ResumeBtn" : "NextBtn"));
    if (c.panel == std::string("WinPanel")) parts.push_back(form.Find("Times"));
    for (Entity* p : parts) ASSERT_NE(p, nullptr);
    for (Entity* p : parts) {
      EXPECT_TRUE(p->ActiveInHierarchy()) << p->Name();
      if (p->Name() == "Title") continue;  // the ribbon sits across the top edge
      UiBox b = CanvasBox(*p);
      EXPECT_GE(b.x - card.x, kPad - kSlack) << p->Name();
      EXPECT_GE(card.xMax() - b.xMax(), kPad - kSlack) << p->Name();
      // This is the bottom padding, as y grows upward. The top side is not measured, since the
      // title lies across it.
      EXPECT_GE(b.y - card.y, kPad - kSlack) << p->Name();
    }
    ExpectApart(parts, kGap);
    ExpectTexts(*panel);
    UIManager::Instance().HidePanel(c.panel);
    Frames(40);
  }
}

TEST_F(RideLayouts, AFreeRideLostCardClosesTheRowOfTheMissingNextButton) {
  // The space under the message down to the first row of buttons, in both modes.
  auto gapUnderMessage = [&](int mode) {
    BrawnManager::Instance().tempModeId = mode;
    BasePanel* panel = UIManager::Instance().ShowPanel<LostPanel>();
    // ASSERT macros need a function returning void and this lambda returns a float, so a null
    // panel is reported here and then left by the return below.
    EXPECT_NE(panel, nullptr);
    if (!panel) return 0.0f;
    Frames(90);
    Entity& form = panel->formTransForm->entity();
    // In a free ride the next button is off, which makes the restart button the first one under
    // the message.
    Entity* first = form.Find(mode == 1 ? "NextBtn" : "RestartBtn");
    EXPECT_TRUE(first && first->ActiveInHierarchy());
    EXPECT_EQ(form.Find("NextBtn")->ActiveSelf(), mode == 1);
    UiBox card = CanvasBox(form);
    UiBox low = CanvasBox(*form.Find("RestartBtn"));
    EXPECT_GE(low.y - card.y, kPad - kSlack) << "mode " << mode;
    // From the bottom edge of the message down to the top edge of the first button.
    float gap = CanvasBox(*form.Find("Message")).y - CanvasBox(*first).yMax();
    // The card is closed and given time to go, so the next call opens it under the other mode.
    UIManager::Instance().HidePanel(LostPanel::kPanelName);
    Frames(40);
    return gap;
  };
  float level = gapUnderMessage(1);
  float free = gapUnderMessage(0);
  EXPECT_GE(free, kGap - kSlack);
  EXPECT_NEAR(free, level, 1) << "no empty row where the next button stands in level mode";
}

TEST_F(RideLayouts, TouchButtonsAreLargeKeepTheScreenMarginAndStayApart) {
  ASSERT_TRUE(display->entity().ActiveSelf());
  Frame();
  UiBox screen = CanvasArea();
  std::vector<Entity*> buttons;
  for (TouchButton* b : {display->leftBtn.Get(), display->rightBtn.Get(), display->accelBtn.Get(),
                         display->barkeBtn.Get(), display->pauseBtn.Get()})
    buttons.push_back(&b->entity());
  for (Entity* e : buttons) {
    UiBox b = CanvasBox(*e);
    // Sizes are compared without slack, unlike the margins: a button has to reach the full 120 on
    // both sides.
    EXPECT_GE(b.w, kTouchMin) << e->Name();
    EXPECT_GE(b.h, kTouchMin) << e->Name();
    EXPECT_GE(b.x - screen.x, kEdge - kSlack) << e->Name();
    EXPECT_GE(b.y - screen.y, kEdge - kSlack) << e->Name();
    EXPECT_GE(screen.xMax() - b.xMax(), kEdge - kSlack) << e->Name();
    EXPECT_GE(screen.yMax() - b.yMax(), kEdge - kSlack) << e->Name();
  }
  ExpectApart(buttons, kGap);
  ExpectTexts(*display);
}

TEST_F(RideLayouts, ReadOutCardsKeepTheMarginStayClearOfTheButtonsAndHoldTheirTexts) {
  Frame();
  UiBox screen = CanvasArea();
  std::vector<Entity*> parts;
  for (TouchButton* b : {display->leftBtn.Get(), display->rightBtn.Get(), display->accelBtn.Get(),
                         display->barkeBtn.Get(), display->pauseBtn.Get()})
    parts.push_back(&b->entity());
  // The cards are found as the parents of their texts, so the level text and the speed text must
  // sit directly inside their card.
  Entity* info = display->levelText->entity().Parent();
  Entity* gauge = display->speedText->entity().Parent();
  ASSERT_NE(info, nullptr);
  ASSERT_NE(gauge, nullptr);
  for (Entity* card : {info, gauge}) {
    UiBox b = CanvasBox(*card);
    EXPECT_GE(b.x - screen.x, kEdge - kSlack) << card->Name();
    EXPECT_GE(b.y - screen.y, kEdge - kSlack) << card->Name();
    EXPECT_GE(screen.xMax() - b.xMax(), kEdge - kSlack) << card->Name();
    EXPECT_GE(screen.yMax() - b.yMax(), kEdge - kSlack) << card->Name();
    // The cards join the buttons in one list, so the gap check covers card to button and card to
    // card as well.
    parts.push_back(card);
  }
  ExpectApart(parts, kGap);
  // Each text inside its card with 20 of padding, the longest wording of both languages.
  for (Text* t : {display->levelText.Get(), display->checkpointText.Get(), display->speedText.Get(),
                  display->distanceText.Get()}) {
    UiBox card = CanvasBox(*t->entity().Parent());
    UiBox b = CanvasBox(t->entity());
    EXPECT_GE(b.x - card.x, 20 - kSlack) << t->entity().Name();
    EXPECT_GE(card.xMax() - b.xMax(), 20 - kSlack) << t->entity().Name();
    EXPECT_GE(b.y - card.y, 20 - kSlack) << t->entity().Name();
    EXPECT_GE(card.yMax() - b.yMax(), 20 - kSlack) << t->entity().Name();
  }
  // Checked here because ExpectTexts passes over the read-outs and so never looks at their sizes.
  EXPECT_EQ(display->speedText->fontSize, 72);
  EXPECT_EQ(display->levelText->fontSize, 40);
}

}  // namespace
}  // namespace km::game::testing
