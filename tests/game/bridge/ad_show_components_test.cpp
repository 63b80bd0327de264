// The channel-dependent components of the ad views and the menu, the automatic video button
// and the ad mask, on a running receiver (the SDK's answers are sent by the test): what each
// shows for a configuration, and the commands its presses send.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/bridge/ad_canvas_info.h"
#include "game/bridge/ad_show_switches.h"
#include "game/bridge/ad_show_view.h"
#include "game/bridge/nexa_ad_mask.h"
#include "game/bridge/nexa_automatic_polling_ad.h"
#include "game/locale/current_language.h"
#include "tests/game/bridge/bridge_fixture.h"

namespace km::game::testing {
namespace {

class AdShowComponents : public BridgeTest {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
  int Count(const std::string& method, const std::string& parameter = "*") const {
    int n = 0;
    for (auto& c : Sent()) n += c.method == method && (parameter == "*" || c.text == parameter);
    return n;
  }
  // An entity of the scene carrying component T, active or not.
  template <class T>
  T* Make(const char* name, bool active = true) {
    Entity* e = engine.CreateEntity(name);
    T* c = e->AddComponent<T>();
    e->SetActive(active);
    return c;
  }
  static void Press(Entity& e) { e.GetComponent<Button>()->onClick.Invoke(); }
};

// The ad view's buttons and mail line follow the record, in both languages; each button
// hands over to the SDK.
TEST_F(AdShowComponents, TheAdViewShowsTheButtonsAndTheMailTheChannelAsksFor) {
  auto* full = engine.FindObjectOfType<ADCanvasInfo>(true);
  ASSERT_NE(full, nullptr);
  auto* view = engine.FindObjectOfType<AdShowView>(true);
  ASSERT_NE(view, nullptr) << "the full view's template carries the ad view's controls";
  // The controls start (and ask) with the first ad shown.
  Send("callNaviteData", R"({"code":200,"adList":[{"adId":"v1","creativeType":5}]})");
  Frames(1);
  ASSERT_EQ(Count("onChannelInfo"), 1);

  struct Case {
    const char* record;
    bool policy, more, logout, mail;
    Language language;
    const char* mailText;
  } cases[] = {
      {R"({"ysclBtn":true,"showMail":true,"mail":"help@kestrel.example"})", true, false, false, true,
       Language::English, "Email:help@kestrel.example"},
      {R"({"moreGames":true,"showLogout":true,"showMail":true,"mail":"m@k"})", false, true, true, true,
       Language::Chinese, "客服邮箱:m@k"},
      {R"({})", false, false, false, false, Language::English, "Email:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    SetCurrentLanguage(c.language);
    if (&c != &cases[0]) view->OnStart();  // a fresh ask, as a new start would
    Send("callChannel", c.record);
    EXPECT_EQ(view->policyButton->entity().ActiveSelf(), c.policy);
    EXPECT_EQ(view->moreButton->entity().ActiveSelf(), c.more);
    EXPECT_EQ(view->resButton->entity().ActiveSelf(), c.logout);
    EXPECT_EQ(view->emailText->entity().ActiveSelf(), c.mail);
    EXPECT_EQ(view->emailText->GetText(), c.mailText);
  }
  SetCurrentLanguage(Language::English);

  host::HostBridge::Of(engine).ClearSent();
  view->policyButton->onClick.Invoke();
  view->moreButton->onClick.Invoke();
  view->resButton->onClick.Invoke();
  EXPECT_EQ(Count("YinSiZhengCe"), 1);
  EXPECT_EQ(Count("ADShowMoreExciting"), 1);
  EXPECT_EQ(Count("onLogout"), 1);
}

// Each switch shows or hides every object of its kind, the hidden ones included, by its
// field of the configuration; the lucky wheel goes on the three oppo channels only.
TEST_F(AdShowComponents, TheSwitchesFollowTheirFieldOnEveryObjectOfTheirKind) {
  struct Case {
    const char* record;
    bool icon, sideBar, turn;
  } cases[] = {
      {R"({"showAdIcon":true,"channelName":"vivo"})", true, false, true},
      {R"({"showSideCard":true,"channelName":"oppo"})", false, true, false},
      {R"({"channelName":"oppo_rpk"})", false, false, false},
      {R"({"channelName":"oppo_o_rpk","showAdIcon":true,"showSideCard":true})", true, true, false},
      {R"({"channelName":"honor_o"})", false, false, true},
      {R"({})", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // Two of each kind, the second hidden at first: one answer switches both.
    Entity* objects[6] = {
        &Make<AdShowIcon>("Icon")->entity(),       &Make<AdShowIcon>("Icon2", false)->entity(),
        &Make<AdShowSideBar>("Side")->entity(),    &Make<AdShowSideBar>("Side2", false)->entity(),
        &Make<AdShowTurn>("Turn")->entity(),       &Make<AdShowTurn>("Turn2", false)->entity(),
    };
    host::HostBridge::Of(engine).ClearSent();
    Frames(1);
    ASSERT_EQ(Count("onChannelInfo"), 3) << "each active switch asks once when it starts";
    // Enough answers for these and for any earlier ask still waiting.
    for (int i = 0; i < 6; ++i) Send("callChannel", c.record);
    const bool expected[3] = {c.icon, c.sideBar, c.turn};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(objects[i]->ActiveSelf(), expected[i / 2]) << objects[i]->Name();
    for (Entity* e : objects) DestroyImmediate(e);
  }
}

// The desktop-shortcut button hides itself when a shortcut exists; a press asks for one and
// a success takes the button away, a failure keeps it.
TEST_F(AdShowComponents, TheDesktopButtonGoesOnceAShortcutExists) {
  for (const char* answer : {"true", "false"}) {
    SCOPED_TRACE(answer);
    auto* desktop = Make<AdShowDesktop>("Desktop");
    desktop->entity().AddComponent<Button>();
    host::HostBridge::Of(engine).ClearSent();
    Frames(1);
    ASSERT_EQ(Count("onHasShortcutInstalled", ""), 1);
    Send("callBool", answer);
    EXPECT_EQ(desktop->entity().ActiveSelf(), std::string(answer) == "false");
    DestroyImmediate(&desktop->entity());
  }
  auto* desktop = Make<AdShowDesktop>("Desktop");
  desktop->entity().AddComponent<Button>();
  Frames(1);
  Send("callBool", "false");
  for (const char* answer : {"false", "true"}) {
    SCOPED_TRACE(std::string("install answered ") + answer);
    host::HostBridge::Of(engine).ClearSent();
    Press(desktop->entity());
    EXPECT_EQ(Count("onInstallShortcut", ""), 1);
    Send("callBool", answer);
    EXPECT_EQ(desktop->entity().ActiveSelf(), std::string(answer) == "false");
  }
  EXPECT_TRUE(log.Contains("创建桌面图标失败!"));
  EXPECT_TRUE(log.Contains("创建桌面图标成功!"));
}

TEST_F(AdShowComponents, TheIconHolderAsksForTheIconAdWhenItStarts) {
  Make<AdShowNotBtnView>("Holder");
  Make<AdShowNotBtnView>("Hidden", false);
  Frames(2);
  EXPECT_EQ(Count("showIconNavtive", "0_100"), 1) << "only the holder that started asks";
  EXPECT_TRUE(log.Contains("showIconNavtive"));
}

// The automatic video button, made by the receiver: hidden at start, shown by the SDK's
// order, hidden by a press that asks for the video, back after the cycle time whatever the
// answer, and never back with a cycle time of 0.
TEST_F(AdShowComponents, TheAutomaticVideoButtonComesBackAfterItsCycleTime) {
  auto* automatic = engine.FindObjectOfType<NexaAutomaticPollingAd>(true);
  ASSERT_NE(automatic, nullptr) << "the receiver makes the button from its template";
  Frames(1);
  Entity& button = *automatic->button;
  EXPECT_FALSE(button.ActiveSelf()) << "hidden when it starts";

  Send("SetAutoVideoAd", "3");
  EXPECT_TRUE(button.ActiveSelf());
  EXPECT_EQ(automatic->CycleTime, 3);
  for (const char* answer : {"callMsg", "callFail"}) {
    SCOPED_TRACE(answer);
    host::HostBridge::Of(engine).ClearSent();
    Press(button);
    EXPECT_FALSE(button.ActiveSelf());
    EXPECT_EQ(Count("ADShowVideo", "Get rewards directly"), 1);
    Seconds(5);
    EXPECT_FALSE(button.ActiveSelf()) << "nothing comes back before the answer";
    Send(answer, "done");
    Seconds(2.9);
    EXPECT_FALSE(button.ActiveSelf());
    Seconds(0.2);
    EXPECT_TRUE(button.ActiveSelf());
  }
  // A text that is no number changes nothing; 0 shows the button once, not again.
  Send("SetAutoVideoAd", "soon");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no whole number of seconds"));
  EXPECT_EQ(automatic->CycleTime, 3);
  Send("SetAutoVideoAd", "0");
  EXPECT_TRUE(button.ActiveSelf());
  Press(button);
  Send("callMsg", "done");
  Seconds(5);
  EXPECT_FALSE(button.ActiveSelf());
}

TEST_F(AdShowComponents, TheAdMaskIsHiddenAtStartAndByTheSdk) {
  auto* mask = engine.FindObjectOfType<NexaADMask>(true);
  ASSERT_NE(mask, nullptr) << "the receiver makes the mask from its template";
  ASSERT_TRUE(mask->View);
  EXPECT_TRUE(mask->View->ActiveSelf()) << "the template has it on, so starting is what hides it";
  Frames(1);
  EXPECT_FALSE(mask->View->ActiveSelf());
  mask->View->SetActive(true);  // as an SDK build would while an ad loads
  Send("abMask", "");
  EXPECT_FALSE(mask->View->ActiveSelf());
  mask->View->SetActive(true);
  mask->Show("anything");
  EXPECT_FALSE(mask->View->ActiveSelf());
}

}  // namespace
}  // namespace km::game::testing
