// The menu's panel layouts against the look of the game's UI: the main menu's buttons keep
// the screen margin, their size and their gaps; every dialog's buttons are large enough
// and on its card; every word carries both languages.
#include <functional>
#include <string>
#include <vector>

#include "engine/store/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/language_text_component.h"
#include "game/panels/main_panel.h"
#include "game/ui/safe_area.h"
#include "tests/game/ride/ride_fixture.h"
#include "tests/game/ui/canvas_box.h"

namespace km::game::testing {
namespace {

constexpr float kEdge = 60, kGap = 40, kTouchMin = 120, kClose = 110;
constexpr float kSlack = 0.5f;

class MenuLayouts : public ::testing::Test, public RideWorld {
 protected:
  void SetUp() override {
    SetSafeSizeSource([this](SafeSizeCallback cb) { safeRequests.push_back(std::move(cb)); });
    Prefs::SetInt(BrawnManager::firstValueName, 1);
    BrawnManager::Instance().SetLevels(3);
    BrawnManager::Instance().SetBrawns(6);
  }
  void TearDown() override { SetSafeSizeSource(nullptr); }
  void AnswerSafeSize(int safeSize) {
    auto all = std::move(safeRequests);
    safeRequests.clear();
    for (auto& cb : all) cb(safeSize);
  }
  std::vector<SafeSizeCallback> safeRequests;

  static void ForEach(Entity& e, const std::function<void(Entity&)>& fn) {
    if (!e.ActiveInHierarchy()) return;
    fn(e);
    for (size_t i = 0; i < e.ChildCount(); ++i) ForEach(*e.Child(i), fn);
  }
  static std::vector<Entity*> Buttons(Entity& root) {
    std::vector<Entity*> out;
    ForEach(root, [&](Entity& e) {
      if (e.GetComponent<Button>()) out.push_back(&e);
    });
    return out;
  }
  // Words follow the language; texts without a pair are numbers the code fills.
  static void ExpectTexts(Entity& root) {
    ForEach(root, [&](Entity& e) {
      const Text* t = e.GetComponent<Text>();
      if (!t) return;
      const auto* lang = e.GetComponent<LanguageTextComponent>();
      if (!lang) {
        EXPECT_EQ(t->GetText().find_first_not_of("0123456789+-/: X"), std::string::npos)
            << e.Parent()->Name() << "/" << e.Name() << " shows words in one language only";
        return;
      }
      EXPECT_FALSE(lang->ChineseText.empty()) << e.Parent()->Name();
      EXPECT_FALSE(lang->EnglishText.empty()) << e.Parent()->Name();
    });
  }
  void ExpectLarge(Entity& e) {
    UiBox b = CanvasBox(e);
    const float min = e.Name() == "CloseBtn" ? kClose : kTouchMin;
    EXPECT_GE(b.w, min) << e.Name();
    EXPECT_GE(b.h, min) << e.Name();
  }
  // The buttons of a panel that covers the screen: each large and the screen's margin from
  // its edges, every two the gap apart.
  void ExpectFullScreenLayout(const std::vector<Entity*>& buttons) {
    const UiRect& canvas = *UIManager::Instance().canvasTrans()->GetComponent<UiRect>();
    const UiBox screen{0, 0, canvas.localSize.x, canvas.localSize.y};
    for (Entity* e : buttons) {
      ExpectLarge(*e);
      UiBox b = CanvasBox(*e);
      EXPECT_GE(b.x - screen.x, kEdge - kSlack) << e->Name();
      EXPECT_GE(b.y - screen.y, kEdge - kSlack) << e->Name();
      EXPECT_GE(screen.xMax() - b.xMax(), kEdge - kSlack) << e->Name();
      EXPECT_GE(screen.yMax() - b.yMax(), kEdge - kSlack) << e->Name();
    }
    for (size_t i = 0; i < buttons.size(); ++i)
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        UiBox a = CanvasBox(*buttons[i]), b = CanvasBox(*buttons[j]);
        float gap = std::max(std::max(b.x - a.xMax(), a.x - b.xMax()),
                             std::max(b.y - a.yMax(), a.y - b.yMax()));
        EXPECT_GE(gap, kGap - kSlack) << buttons[i]->Name() << " and " << buttons[j]->Name();
      }
  }
};

TEST_F(MenuLayouts, TheMainMenuKeepsItsButtonsLargeApartAndInsideTheScreenMargin) {
  auto* main = UIManager::Instance().ShowPanel<MainPanel>();
  ASSERT_NE(main, nullptr);
  Frames(30);
  std::vector<Entity*> buttons = Buttons(main->entity());
  EXPECT_EQ(buttons.size(), 17u);  // with the nine-grid entrance and the desktop and side-bar buttons
  ExpectFullScreenLayout(buttons);
  ExpectTexts(main->entity());
}

// The garage covers the screen like the main menu: its controls keep the margin, their size
// and their gaps, over the 3D stand in the middle.
TEST_F(MenuLayouts, TheGarageKeepsItsControlsLargeApartAndInsideTheScreenMargin) {
  BasePanel* garage = UIManager::Instance().ShowPanel("GaragePanel");
  ASSERT_NE(garage, nullptr);
  Frames(60);
  std::vector<Entity*> buttons = Buttons(garage->entity());
  EXPECT_EQ(buttons.size(), 5u) << "back, coins, two arrows, buy";
  ExpectFullScreenLayout(buttons);
  ExpectTexts(garage->entity());
}

TEST_F(MenuLayouts, DialogButtonsAreLargeAndOnTheirCard) {
  for (const char* name : {"LevelPanel", "GetCoinsPanel", "BrawnPanel", "UnlockPanel",
                           "SettingPanel", "ExitPanel", "LogoutPanel", "SidebarPanel", "SkinShopPanel",
                           "UnlockSkinShopPanel", "ShopPanel"}) {
    SCOPED_TRACE(name);
    BasePanel* panel = UIManager::Instance().ShowPanel(name);
    ASSERT_NE(panel, nullptr);
    Frames(90);
    Entity* cardEntity = panel->formTransForm->entity().Find("Card");
    ASSERT_NE(cardEntity, nullptr);
    UiBox card = CanvasBox(*cardEntity);
    std::vector<Entity*> buttons = Buttons(panel->entity());
    EXPECT_GE(buttons.size(), 2u);
    for (Entity* e : buttons) {
      ExpectLarge(*e);
      // Close and the page arrows sit across the card's edge, their centres on it.
      Vec2 c = CanvasBox(*e).Center();
      EXPECT_TRUE(c.x >= card.x - kSlack && c.x <= card.xMax() + kSlack && c.y >= card.y - kSlack &&
                  c.y <= card.yMax() + kSlack)
          << e->Name();
    }
    ExpectTexts(panel->entity());
    UIManager::Instance().HidePanel(name);
    Frames(40);
  }
}

// The channel's safe-area inset narrows each form from the screen's sides; nothing shrinks
// to nothing or leaves the screen, with no inset and with a phone's 40.
TEST_F(MenuLayouts, EveryPanelStaysOnScreenWithTheSafeAreaInset) {
  for (int safeSize : {0, 40})
    for (const char* name :
         {"MainPanel", "LevelPanel", "GetCoinsPanel", "BrawnPanel", "UnlockPanel", "SettingPanel",
          "ExitPanel", "LogoutPanel", "SidebarPanel", "StartPanel", "LoadPanel"}) {
      SCOPED_TRACE(std::string(name) + " inset " + std::to_string(safeSize));
      BasePanel* panel = UIManager::Instance().ShowPanel(name);
      ASSERT_NE(panel, nullptr);
      AnswerSafeSize(safeSize);
      Frames(90);
      const UiRect& canvas = *UIManager::Instance().canvasTrans()->GetComponent<UiRect>();
      UiBox form = CanvasBox(panel->formTransForm->entity());
      EXPECT_NEAR(form.w, canvas.localSize.x - 2 * safeSize, kSlack);
      EXPECT_NEAR(form.h, canvas.localSize.y, kSlack);
      for (Entity* e : Buttons(panel->entity())) {
        UiBox b = CanvasBox(*e);
        EXPECT_GT(b.w, 0) << e->Name();
        EXPECT_GE(b.x, safeSize - kSlack) << e->Name();
        EXPECT_LE(b.xMax(), canvas.localSize.x - safeSize + kSlack) << e->Name();
        EXPECT_GE(b.y, -kSlack) << e->Name();
        EXPECT_LE(b.yMax(), canvas.localSize.y + kSlack) << e->Name();
      }
      UIManager::Instance().HidePanel(name);
      Frames(40);
    }
}

}  // namespace
}  // namespace km::game::testing
