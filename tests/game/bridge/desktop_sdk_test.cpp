// The desktop stand-in of the publisher SDK: its answers, timings and policies, through the
// host's transport like the SDK on a phone.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/activity.h"
#include "tests/engine/host/inbox.h"
#include "engine/render/renderer.h"
#include "game/bridge/desktop_native_ads.h"
#include "game/bridge/desktop_sdk.h"

namespace km::game {
namespace {

using host::Activity;
// Tests step time in whole frames of a 60 Hz clock, so the delays checked below do not depend on
// the speed of the machine.
constexpr double kFrame = 1.0 / 60.0;

using test::Inbox;

// The inbox sits on an entity named "ClientIdeMessage", the name the SDK addresses its answers to,
// and keeps the messages in order of arrival. No real receiver is present, so a test sees the raw
// text.
class DesktopSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inbox = engine.CreateEntity("ClientIdeMessage")->AddComponent<Inbox>();
    DesktopSdkSettings s;
    // A quarter of a second is 15 frames, long enough for a test to look both before and after an
    // answer is due.
    s.answerDelay = 0.25;
    sdk = DesktopSdk::Install(engine, s);
  }
  // Adding 0.5 before the cut to int rounds to the nearest frame, so 0.1 s runs 6 frames even if
  // the division lands just under 6.
  void RunSeconds(double s) {
    for (int i = 0; i < int(s / kFrame + 0.5); ++i) engine.Frame(kFrame);
  }
  Engine engine;
  LogCapture log;
  Inbox* inbox = nullptr;
  std::shared_ptr<DesktopSdk> sdk;
};

TEST_F(DesktopSdkTest, VideosFollowThePolicyAfterTheDelay) {
  struct Case {
    VideoPolicy policy;
    const char* command;
    const char* answerPrefix;
  } cases[] = {
      {VideoPolicy::Succeed, "TestADShowVideo", "callMsg:"},
      {VideoPolicy::Fail, "ADShowVideo", "callFail:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    inbox->got.clear();
    sdk->SetVideoPolicy(c.policy);
    Activity::Call(c.command, "Coins");
    RunSeconds(0.1);
    EXPECT_TRUE(inbox->got.empty()) << "answered before the delay";
    // The two runs add up to 0.4 s, past the delay of 0.25 s, while the first 0.1 s is well short
    // of it.
    RunSeconds(0.3);
    ASSERT_EQ(inbox->got.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(inbox->got[0].rfind(c.answerPrefix, 0), 0u) << inbox->got[0];
    EXPECT_GT(inbox->got[0].size(), std::string(c.answerPrefix).size()) << "a reason or text";
  }
}

TEST_F(DesktopSdkTest, HeldVideosWaitForTheAnswerOldestFirst) {
  sdk->SetVideoPolicy(VideoPolicy::Hold);
  Activity::Call("TestADShowVideo", "Coins");
  Activity::Call("TestADShowVideo", "Brawns");
  RunSeconds(2);
  EXPECT_TRUE(inbox->got.empty());
  ASSERT_NE(sdk->VideoOverlay(), nullptr);
  // The overlay shows the video that was asked for first, while "Brawns" waits behind it.
  EXPECT_EQ(sdk->VideoOverlay()->reason, "Coins");
  // The refusal goes to "Coins" and the acceptance to "Brawns". Different outcomes make a wrong
  // order show up in the messages below.
  EXPECT_TRUE(sdk->AnswerHeldVideo(false));
  EXPECT_TRUE(sdk->AnswerHeldVideo(true));
  EXPECT_FALSE(sdk->AnswerHeldVideo(true)) << "nothing left to answer";
  RunSeconds(0.5);
  ASSERT_EQ(inbox->got.size(), 2u);
  EXPECT_EQ(inbox->got[0].rfind("callFail:", 0), 0u);
  EXPECT_EQ(inbox->got[1], "callMsg:rewarded:Brawns");
}

TEST_F(DesktopSdkTest, AnswersTheOtherRequests) {
  sdk->settings().policyText = "policy";
  // The order of the rows matters: the shortcut is reported missing, then installed, then reported
  // present, all by the same SDK object.
  struct Case {
    const char* method;
    const char* text;
    std::string answer;
  } cases[] = {
      {"onChannelInfo", "", "callChannel:" + DefaultChannelJson()},
      {"CustomizeImg", "2", "callImgArr:2_Nexa_"},
      {"onHasShortcutInstalled", "", "callBool:false"},
      {"onInstallShortcut", "", "callBool:true"},
      {"onHasShortcutInstalled", "", "callBool:true"},
      {"YinSiZhengCeVal", "", "callYSVal:policy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    inbox->got.clear();
    Activity::Call(c.method, c.text);
    RunSeconds(0.5);
    EXPECT_EQ(inbox->got, std::vector<std::string>{c.answer});
  }
}

TEST_F(DesktopSdkTest, PicturesComeFromTheConfiguredFile) {
  const std::string file = ::testing::TempDir() + "km-sdk-picture.bin";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // SDK is asked for them.
  std::ofstream(file, std::ios::binary) << "abc";
  sdk->settings().pictureFile = file;
  Activity::Call("CustomizeImg", "1");
  // The setting changes before a frame has run, yet the first answer must still carry "abc" (YWJj
  // in base64). The file therefore has to be read at the call and not when the delayed answer goes
  // out.
  sdk->settings().pictureFile = file + ".missing";
  Activity::Call("CustomizeImg", "3");
  RunSeconds(0.5);
  EXPECT_EQ(inbox->got, (std::vector<std::string>{"callImgArr:1_Nexa_YWJj", "callImgArr:3_Nexa_"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be read"));
  std::remove(file.c_str());
}

// A picture file larger than a download may be is not read at all: the answer has an empty
// picture (the requester's default) and the log says why.
TEST_F(DesktopSdkTest, APictureFileOverTheCapIsRefusedWithAClearError) {
  const std::string file = ::testing::TempDir() + "km-sdk-picture-big.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(kMaxSamplePictureBytes + 1, 'x');
  }
  sdk->settings().pictureFile = file;
  Activity::Call("CustomizeImg", "2");
  RunSeconds(0.5);
  EXPECT_EQ(inbox->got, (std::vector<std::string>{"callImgArr:2_Nexa_"}));
  // The number in the text also pins the cap: 4194304 is 4 x 1024 x 1024 bytes.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "more than the 4194304 allowed"));
  std::remove(file.c_str());
}

// With sample forms, the native placements get full-view samples in turn, the icon request
// icon-view samples, and a hide order its answer; "onReady" turns the automatic video
// button on when asked to.
TEST_F(DesktopSdkTest, NativePlacementsAreAnsweredWithTheSampleFormsInTurn) {
  // Cuts a message down to its name, the part before the first colon. A message without a colon
  // comes back whole, and a missing one throws through at().
  auto messageOf = [&](size_t i) { return inbox->got.at(i).substr(0, inbox->got.at(i).find(':')); };
  Activity::Call("ADShowNative", "101");
  Activity::Call("showIconNavtive", "0_100");
  RunSeconds(0.5);
  EXPECT_TRUE(inbox->got.empty()) << "without forms the placements are only noted";

  // The full-view turn skips "icon", so three native requests get big, three, big, and the icon
  // request takes the form left out.
  sdk->settings().nativeAdForms = {"big", "icon", "three"};
  sdk->settings().autoVideoSeconds = 30;
  for (const char* call : {"ADShowNative", "TestADShowNative", "ADShowNative", "showIconNavtive",
                           "ADHideNative", "onReady"})
    Activity::Call(call, "");
  RunSeconds(0.5);
  ASSERT_EQ(inbox->got.size(), 6u);
  const char* expected[] = {"callNaviteData", "callNaviteData",  "callNaviteData",
                            "callIconNaviteData", "hideNavite", "SetAutoVideoAd"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(messageOf(i), expected[i]) << i;
  EXPECT_NE(inbox->got[0].find("\"creativeType\":2"), std::string::npos);  // big
  EXPECT_NE(inbox->got[1].find("\"creativeType\":8"), std::string::npos);  // three
  EXPECT_NE(inbox->got[2].find("\"creativeType\":2"), std::string::npos);  // big again
  EXPECT_NE(inbox->got[3].find("\"type\":2"), std::string::npos);          // the mini icon
  EXPECT_NE(inbox->got[0].find("http://127.0.0.1:"), std::string::npos);
  EXPECT_EQ(inbox->got[5], "SetAutoVideoAd:30");
}

TEST(NativeAdForms, TheOptionTakesKnownFormsOrAll) {
  std::string error;
  EXPECT_EQ(ParseNativeAdForms("all", error), NativeAdSampleForms());
  EXPECT_EQ(ParseNativeAdForms("big,icon", error), (std::vector<std::string>{"big", "icon"}));
  // An empty list, an empty item, an unknown name and a wrong case each refuse the whole option,
  // even when other items in it are known.
  for (const char* bad : {"", "big,", "bigg", "big,,icon", "ALL"}) {
    error.clear();
    EXPECT_FALSE(ParseNativeAdForms(bad, error)) << bad;
    EXPECT_NE(error.find("no native-ad form"), std::string::npos) << bad;
  }
}

TEST_F(DesktopSdkTest, OperateEventsFollowTheProbability) {
  // Twenty requests make an event sent by chance likely to show, where a single one could stay
  // silent by luck.
  for (int i = 0; i < 20; ++i) Activity::Call("onReqOperate", "1");
  RunSeconds(0.5);
  EXPECT_TRUE(inbox->got.empty()) << "never, by default";
  sdk->settings().operateProbability = 1;
  sdk->settings().operateEvent = "Random props";
  Activity::Call("onReqOperate", "3");
  RunSeconds(0.5);
  EXPECT_EQ(inbox->got, std::vector<std::string>{"callAcceptOperate:Random props"});
}

TEST_F(DesktopSdkTest, AlertsBecomeToastsVibrationShakesAndQuitEndsTheRun) {
  Activity::Call("ADShowAlert", "领取成功");
  Activity::Call("onVibrateShort", "");
  Activity::Call("ADShowNative", "101");
  // One frame is about 17 ms, far less than the answer delay: toasts and shaking do not wait for
  // it.
  engine.Frame(kFrame);
  ASSERT_EQ(sdk->Toasts().size(), 1u);
  EXPECT_EQ(sdk->Toasts()[0].text, "领取成功");
  EXPECT_TRUE(sdk->Shaking());
  EXPECT_TRUE(engine.Service<Renderer>().ViewShaking(engine.time().unscaledTime))
      << "the 3D view shakes";
  EXPECT_TRUE(log.Contains("alert: 领取成功"));
  EXPECT_TRUE(log.Contains("ad placement ADShowNative 101"));
  RunSeconds(3);
  EXPECT_TRUE(sdk->Toasts().empty());
  EXPECT_FALSE(sdk->Shaking());
  EXPECT_FALSE(engine.QuitRequested());
  Activity::Call("ADShowQuit", "");
  // No frame runs between the call and the check, so the quit request has to be made within the
  // call itself.
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_EQ(engine.QuitCode(), 0);
}

}  // namespace
}  // namespace km::game
