/*
 * Opens the tip and message panels through UIManager, as the game does, and follows them from
 * filling to closing. The fixture supplies the engine, the captured log and the helpers that run
 * frames, tap and replace a layout. Opening and closing take time, so a test runs some frames
 * before it taps a button and again before it expects the manager to have dropped the panel. The
 * later tests do the same through scenario scripts, where a callback advances the engine by one
 * frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scenario.h"
#include "game/ui/language_manager.h"
#include "game/ui/language_text_component.h"
#include "game/ui/msg_panel.h"
#include "game/ui/tips_panel.h"
#include "tests/game/ui/panel_fixture.h"

namespace km::game {
namespace {

using TipsAndMessages = test::PanelTest;

// Type 2 alone gives the energy picture; 0, -1 and 3 fall back to the coin. The size is checked
// each time because choosing a picture also sets the image to its native size.
TEST_F(TipsAndMessages, TipPicturesByType) {
  TipsPanel* tip = UIManager::Instance().ShowPanel<TipsPanel>();
  ASSERT_NE(tip, nullptr);
  struct Case {
    int type;
    const char* picture;
  } cases[] = {{1, "Pictures/coin"}, {2, "Pictures/energy"}, {3, "Pictures/coin"},
               {0, "Pictures/coin"}, {-1, "Pictures/coin"}};
  for (const auto& c : cases) {
    tip->GetImg(c.type);
    EXPECT_EQ(tip->image->sprite.path, c.picture) << c.type;
    EXPECT_EQ(tip->image->rect()->Size(), (Vec2{128, 128})) << "native size";
  }
}

// Covers both forms of UpdateContext: type, amount and callback, then a text with a picture and no
// callback. GetAction must be empty after the tap, so that the same callback cannot run again
// while the panel is closing.
TEST_F(TipsAndMessages, TakingATipRunsItsCallbackOnceAndCloses) {
  auto& ui = UIManager::Instance();
  TipsPanel* tip = ui.ShowPanel<TipsPanel>();
  int taken = 0;
  tip->UpdateContext(2, 5, [&] { ++taken; });
  EXPECT_EQ(tip->countText->text, "5");
  EXPECT_EQ(tip->image->sprite.path, "Pictures/energy");
  Run(1.5);  // opened, buttons popped in
  Tap(&tip->getBtn->entity());
  EXPECT_EQ(taken, 1);
  EXPECT_FALSE(tip->GetAction);
  Run(0.6);
  EXPECT_FALSE(ui.IsRegistered("TipsPanel")) << "hidden through the manager";

  // The panel is fetched again, since the first pointer belongs to a panel the manager has already
  // let go.
  TipsPanel* again = ui.ShowPanel<TipsPanel>();
  again->UpdateContext("Gold bike", AssetPath{"Pictures/lock"});
  EXPECT_EQ(again->countText->text, "Gold bike");
  EXPECT_EQ(again->image->sprite.path, "Pictures/lock");
  Run(1.5);
  Tap(&again->getBtn->entity());  // no callback: closes all the same
  Run(0.6);
  EXPECT_FALSE(ui.IsRegistered("TipsPanel"));
}

TEST_F(TipsAndMessages, MessageShowsAndOkCloses) {
  auto& ui = UIManager::Instance();
  MsgPanel* msg = ui.ShowPanel<MsgPanel>();
  ASSERT_NE(msg, nullptr);
  msg->SetMessage("视频播放失败");
  Run(0.5);
  EXPECT_EQ(msg->message->text, "视频播放失败");
  Tap(&msg->okBtm->entity());
  Run(0.6);
  EXPECT_FALSE(ui.IsRegistered("MsgPanel"));
}

// Every text a layout shows on its own (not filled in by code) reads in both languages.
TEST_F(TipsAndMessages, LayoutTextsAreSetInBothLanguages) {
  auto& ui = UIManager::Instance();
  TipsPanel* tip = ui.ShowPanel<TipsPanel>();
  MsgPanel* msg = ui.ShowPanel<MsgPanel>();
  ASSERT_TRUE(tip && msg);
  struct Case {
    BasePanel* panel;
    const Text* filledByCode;
  } cases[] = {{tip, tip->countText.Get()}, {msg, msg->message.Get()}};
  auto hasChinese = [](const std::string& s) {
    // In UTF-8 a byte of 0xE0 or more begins a character of three or four bytes, as Chinese ones
    // are: 金 is E9 87 91. An accented é is C3 A9 and does not count, but a curly quote begins with
    // E2 and would make an English text look Chinese. The cast is needed because plain char may be
    // signed.
    return std::any_of(s.begin(), s.end(), [](char c) { return (unsigned char)c >= 0xE0; });
  };
  for (Language lang : {Language::English, Language::Chinese}) {
    // Setting the variable does not by itself refresh texts already shown; the call after it does.
    LanguageManager::mLanguage = lang;
    LanguageManager::ChangLanguge();
    for (const auto& c : cases) {
      int own = 0;
      for (Text* t : c.panel->entity().GetComponentsInChildren<Text>(true)) {
        if (t == c.filledByCode) continue;
        ++own;
        const std::string where = t->entity().Path() + " in " + LanguageName(lang);
        auto* l = t->entity().GetComponent<LanguageTextComponent>();
        ASSERT_NE(l, nullptr) << where << " has no localised text";
        EXPECT_FALSE(l->ChineseText.empty() || l->EnglishText.empty()) << where;
        EXPECT_EQ(hasChinese(t->text), lang == Language::Chinese) << where << ": " << t->text;
      }
      // Without this, a layout in which no text was found would pass with nothing checked.
      EXPECT_GT(own, 0) << c.panel->LayoutName();
    }
  }
}

TEST_F(TipsAndMessages, ATipLayoutMissingAChildNamesIt) {
  // This layout has the form but none of the three children, and a single picture in sprites. A
  // sprites list that is too short is therefore reported like a missing child. Its search text has
  // no closing quote, so whatever follows the field name in the message is accepted.
  WriteLayout("TipsPanel", R"({"name": "TipsPanel", "components": [
      {"type": "UiRect"},
      {"type": "TipsPanel", "fields": {"formTransForm": "TipsPanel/Form", "sprites": ["Pictures/coin"]}}],
    "children": [{"name": "Form", "components": [{"type": "UiRect"}]}]})");
  EXPECT_EQ(UIManager::Instance().ShowPanel<TipsPanel>(), nullptr);
  for (const char* child : {"'image'", "'countText'", "'getBtn'", "'sprites"})
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("UI/TipsPanel: missing child ") + child))
        << child;
}

}  // namespace
}  // namespace km::game

namespace km::game {
namespace {

TEST_F(TipsAndMessages, ScriptTapsTheRealMessageLayout) {
  MsgPanel* msg = UIManager::Instance().ShowPanel<MsgPanel>();
  ASSERT_NE(msg, nullptr);
  msg->SetMessage("金币不足");
  EXPECT_FALSE(log.Contains(LogLevel::Error, "UI/Canvas")) << "the canvas layout loads";
  // The script finds objects by their path from the canvas, so renaming one in the layout breaks
  // it. Its two waits cover the opening and the closing.
  auto result = RunScenario(
      "seconds 0.5\n"
      "expect-text Canvas/MsgPanel/Form/Message \"金币不足\"\n"
      "expect-active Canvas/MsgPanel true\n"
      "tap Canvas/MsgPanel/Form/OkButton\n"
      "seconds 0.6\n"
      "expect-active Canvas/MsgPanel false\n",
      "msg.txt", engine, [this] { engine.Frame(1.0 / 60); });
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_FALSE(UIManager::Instance().IsRegistered("MsgPanel"));
}

}  // namespace
}  // namespace km::game

namespace km::game {
namespace {

// The panel commands open panels through the manager and fill them as the game does.
TEST_F(TipsAndMessages, PanelCommandsOpenAndFillPanels) {
  // show-panel comes after show-msg for the same panel, so the message check below also shows that
  // showing an open panel again keeps its text.
  const std::string script =
      "show-tip energy 3\n"
      "show-msg \"Got 3 energy\"\n"
      "show-panel MsgPanel\n";
  ScenarioResult r = RunScenario(script, "panels.txt", engine, [&] { engine.Frame(1.0 / 60); });
  ASSERT_TRUE(r.ok) << r.message;
  auto* tip = UIManager::Instance().GetPanel<TipsPanel>();
  EXPECT_EQ(tip->countText->text, "3");
  EXPECT_EQ(tip->image->sprite.path, "Pictures/energy");
  EXPECT_EQ(UIManager::Instance().GetPanel<MsgPanel>()->message->text, "Got 3 energy");

  struct Case {
    const char* line;
    const char* error;
  } cases[] = {{"show-tip gems 3", "the kind must be coins or energy"},
               {"show-tip coins lots", "AMOUNT must be an integer"},
               {"show-panel NoSuchPanel", "panel 'NoSuchPanel' could not be shown"},
               {"hide-panel WinPanel", "panel 'WinPanel' is not open"}};
  for (const auto& c : cases) {
    ScenarioResult bad = RunScenario(c.line, "bad.txt", engine, [&] { engine.Frame(1.0 / 60); });
    EXPECT_FALSE(bad.ok) << c.line;
    EXPECT_NE(bad.message.find(c.error), std::string::npos) << bad.message;
    EXPECT_NE(bad.message.find("bad.txt:1"), std::string::npos) << bad.message;
  }
}

}  // namespace
}  // namespace km::game
