// The settings, exit, logout and side-bar dialogs with the shipped layouts: what the
// channel record switches, the mail line in both languages, exit straight to the SDK's
// quit where the channel has no exit dialog, the sound buttons on the audio manager.
#include "game/audio/bk_music.h"
#include "game/locale/current_language.h"
#include "game/panels/exit_panel.h"
#include "game/panels/logout_panel.h"
#include "game/panels/setting_panel.h"
#include "game/panels/sidebar_panel.h"
#include "game/panels/volume_button.h"
#include "tests/game/flow/flow_fixture.h"

namespace km::game::testing {
namespace {

// Runs the menu's small dialogs in the loaded menu scene and checks what they show and what they
// send to the SDK. A panel asks for its channel record once its Init has run on a frame, so a test
// shows the panel, plays a frame, and then answers the waiting requests with a JSON record of its
// own. After that it presses buttons and counts the messages sent, or reads the panel and the
// audio manager. Closing takes time: the tests play 0.6 s before they expect a panel to be
// unregistered.
class EdgePanels : public FlowTest {
 protected:
  EdgePanels() { Load("MenuScene"); }
  // Opens the settings and serves its channel request (and the safe-area one before it).
  SettingPanel* OpenSettings(const std::string& channelJson) {
    auto* s = UIManager::Instance().ShowPanel<SettingPanel>();
    Frame();  // Init runs: the settings ask for the channel
    while (!receiver->ActionCh.empty()) Channel(channelJson);
    return s;
  }
  // Takes the parents into account, so a button under a hidden parent counts as off screen. The
  // reference must be set, as it is followed without a check.
  static bool OnScreen(const Ref<Button>& b) { return b->entity().ActiveInHierarchy(); }
};

TEST_F(EdgePanels, TheChannelRecordSwitchesTheSettingsButtons) {
  // A flag left out of the record counts as false: the vivo row has no showLogout, so its logout
  // button must be hidden. The sound buttons depend on the channel's name instead, and are
  // expected off for the three oppo names.
  struct Case {
    const char* json;
    bool sound, logout, mail;
  } cases[] = {
      {R"({"channelName":"oppo","showLogout":true,"showMail":true,"mail":"a@b.c"})", false, true, true},
      {R"({"channelName":"oppo_rpk"})", false, false, false},
      {R"({"channelName":"oppo_o_rpk"})", false, false, false},
      {R"({"channelName":"vivo","showMail":true,"mail":"a@b.c"})", true, false, true},
      {R"({"channelName":"test","showLogout":true})", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    SettingPanel* s = OpenSettings(c.json);
    ASSERT_NE(s, nullptr);
    for (auto* b : {&s->musicOpenBtn, &s->musicCloseBtn, &s->soundOpenBtn, &s->soundCloseBtn})
      EXPECT_EQ(OnScreen(*b), c.sound);
    EXPECT_EQ(OnScreen(s->logoutBtn), c.logout);
    EXPECT_EQ(s->email->entity().ActiveInHierarchy(), c.mail);
    UIManager::Instance().HidePanel<SettingPanel>();
    // The closing has to finish before the next row, so that its ShowPanel starts from an
    // unregistered panel and not from one still showing the last record.
    Seconds(0.6);
    EXPECT_FALSE(UIManager::Instance().IsRegistered("SettingPanel"));
  }
}

TEST_F(EdgePanels, TheMailLineIsInTheRunsLanguage) {
  // Set before the panel opens, because the mail line is read as soon as the record has been
  // served.
  SetCurrentLanguage(Language::Chinese);
  SettingPanel* s = OpenSettings(R"({"showMail":true,"mail":"help@kestrel.example"})");
  EXPECT_EQ(s->email->GetText(), "客服邮箱:help@kestrel.example");
  UIManager::Instance().HidePanel<SettingPanel>();
  Seconds(0.6);
  SetCurrentLanguage(Language::English);
  s = OpenSettings(R"({"showMail":true,"mail":"help@kestrel.example"})");
  EXPECT_EQ(s->email->GetText(), "Email:help@kestrel.example");
}

TEST_F(EdgePanels, ExitGoesStraightToTheSdksQuitWithoutTheExitDialog) {
  SettingPanel* s = OpenSettings(R"({"channelName":"vivo","showExit":false})");
  Click(s->exitBtn.Get());
  Frame();
  // Without this check an empty queue would skip the loop below, and the record saying showExit
  // false would never be delivered.
  ASSERT_FALSE(receiver->ActionCh.empty()) << "the exit dialog asks the channel first";
  while (!receiver->ActionCh.empty()) Channel(R"({"channelName":"vivo","showExit":false})");
  EXPECT_EQ(SentCount("ADShowQuit"), 1);
  Seconds(0.6);
  // The test hides nothing here, so the exit panel must have closed by itself after sending the
  // quit.
  EXPECT_FALSE(UIManager::Instance().IsRegistered("ExitPanel"));
}

TEST_F(EdgePanels, WithTheExitDialogExitAsksFirstAndNoKeepsPlaying) {
  SettingPanel* s = OpenSettings(R"({"showExit":true})");
  Click(s->exitBtn.Get());
  Frame();
  while (!receiver->ActionCh.empty()) Channel(R"({"showExit":true})");
  // The cast gives null both when no panel is found and when it is of another type, so the check
  // below covers both.
  auto* exit = dynamic_cast<ExitPanel*>(UIManager::Instance().Find("ExitPanel"));
  ASSERT_NE(exit, nullptr);
  Frames(60);  // opened, its buttons popped in
  EXPECT_TRUE(exit->entity().ActiveInHierarchy());
  // Counted before the press on no and again after the closing, so that neither opening the dialog
  // nor declining it may send a quit.
  EXPECT_EQ(SentCount("ADShowQuit"), 0);
  Click(exit->noBtn.Get());
  Seconds(0.6);
  EXPECT_FALSE(UIManager::Instance().IsRegistered("ExitPanel"));
  EXPECT_EQ(SentCount("ADShowQuit"), 0);
}

TEST_F(EdgePanels, LogoutAndSidebarHandOverToTheSdk) {
  auto* logout = Shown<LogoutPanel>();
  ASSERT_NE(logout, nullptr);
  Click(logout->yesBtn.Get());
  EXPECT_EQ(SentCount("onLogout"), 1);
  // Pressed on the same panel after yes, so yes must send the logout and leave the dialog open; it
  // is no that closes it.
  Click(logout->noBtn.Get());
  Seconds(0.6);
  EXPECT_FALSE(UIManager::Instance().IsRegistered("LogoutPanel"));

  auto* side = Shown<SidebarPanel>();
  ASSERT_NE(side, nullptr);
  Click(side->okBtm.Get());
  EXPECT_EQ(SentCount("onShowSideCardView"), 1);
  // No second press here, unlike the logout: the one button both sends its message and closes the
  // panel.
  Seconds(0.6);
  EXPECT_FALSE(UIManager::Instance().IsRegistered("SidebarPanel"));
}

TEST_F(EdgePanels, TheSoundButtonsSetTheAudioManagersVolumes) {
  BKMusic* music = BKMusic::Instance();  // the menu scene's
  ASSERT_NE(music, nullptr);
  SettingPanel* s = OpenSettings(R"({"channelName":"vivo"})");
  Click(s->musicCloseBtn.Get());
  // Music and sound are separate volumes: closing the music gives 0 and 1, and closing the sound
  // after it gives 0 for that too.
  EXPECT_EQ(music->MusicValue(), 0);
  EXPECT_EQ(music->SoundValue(), 1);
  Click(s->soundCloseBtn.Get());
  EXPECT_EQ(music->SoundValue(), 0);
  Frame();
  // Looks at the mark's own flag, whatever its parents are. With the sound at 0 the mark belongs
  // on the close button and not on the open one.
  EXPECT_TRUE(s->soundCloseBtn->GetComponent<VolumeButton>()->mark->ActiveSelf());
  EXPECT_FALSE(s->soundOpenBtn->GetComponent<VolumeButton>()->mark->ActiveSelf());
  Click(s->musicOpenBtn.Get());
  EXPECT_EQ(music->MusicValue(), 1);
}

}  // namespace
}  // namespace km::game::testing
