#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/activity.h"
#include "engine/host/desktop_sdk.h"
#include "engine/host/picture.h"

namespace km::host {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class Inbox : public Component {
 public:
  std::vector<std::string> got;
  bool OnMessage(const std::string& method, const std::string& text) override {
    got.push_back(method + ":" + text);
    return true;
  }
};

class Recorder : public ActivityBackend {
 public:
  std::vector<SentCommand> calls;
  void Call(const std::string& m, const std::string& t) override { calls.push_back({m, t}); }
};

TEST(HostMessages, ArriveBetweenFramesInOrderAndUnknownTargetsAreDropped) {
  Engine engine;
  LogCapture log;
  auto* inbox = engine.CreateEntity("Receiver")->AddComponent<Inbox>();
  Deliver("Receiver", "callMsg", "one");
  Deliver("Nobody", "callMsg", "lost");
  Deliver("Receiver", "callFail", "two");
  EXPECT_TRUE(inbox->got.empty()) << "nothing reaches the receiver before the frame";
  engine.Frame(kFrame);
  EXPECT_EQ(inbox->got, (std::vector<std::string>{"callMsg:one", "callFail:two"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "missing entity 'Nobody'"));
  engine.Frame(kFrame);
  EXPECT_EQ(inbox->got.size(), 2u) << "each message is handed out once";
}

// A message queued while messages are handed out waits for the next frame.
TEST(HostMessages, MessagesSentByAHandlerWaitForTheNextFrame) {
  class Echo : public Component {
   public:
    int seen = 0;
    bool OnMessage(const std::string& method, const std::string&) override {
      ++seen;
      if (method == "ping") Deliver("Echo", "pong", "");
      return true;
    }
  };
  Engine engine;
  auto* echo = engine.CreateEntity("Echo")->AddComponent<Echo>();
  Deliver("Echo", "ping", "");
  engine.Frame(kFrame);
  EXPECT_EQ(echo->seen, 1);
  engine.Frame(kFrame);
  EXPECT_EQ(echo->seen, 2);
}

TEST(HostActivity, CommandsReachTheBackendAndAreRecorded) {
  Engine engine;
  auto rec = std::make_shared<Recorder>();
  HostBridge::Of(engine).SetBackend(rec);
  Activity::Call("ADShowNative", "101");
  Activity::Call("onReady", "");
  ASSERT_EQ(rec->calls.size(), 2u);
  EXPECT_EQ(rec->calls[0].method, "ADShowNative");
  EXPECT_EQ(rec->calls[0].text, "101");
  ASSERT_EQ(HostBridge::Of(engine).Sent().size(), 2u);
  EXPECT_EQ(HostBridge::Of(engine).Sent()[1].method, "onReady");
}

// ------------------------------------------------------------------ the desktop stand-in

class DesktopSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inbox = engine.CreateEntity("ClientIdeMessage")->AddComponent<Inbox>();
    DesktopSdkSettings s;
    s.answerDelay = 0.25;
    sdk = DesktopSdk::Install(engine, s);
  }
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
    RunSeconds(0.3);
    ASSERT_EQ(inbox->got.size(), 1u);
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
  EXPECT_EQ(sdk->VideoOverlay()->reason, "Coins");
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
  std::ofstream(file, std::ios::binary) << "abc";
  sdk->settings().pictureFile = file;
  Activity::Call("CustomizeImg", "1");
  sdk->settings().pictureFile = file + ".missing";
  Activity::Call("CustomizeImg", "3");
  RunSeconds(0.5);
  EXPECT_EQ(inbox->got, (std::vector<std::string>{"callImgArr:1_Nexa_YWJj", "callImgArr:3_Nexa_"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read the picture"));
  std::remove(file.c_str());
}

TEST_F(DesktopSdkTest, OperateEventsFollowTheProbability) {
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
  engine.Frame(kFrame);
  ASSERT_EQ(sdk->Toasts().size(), 1u);
  EXPECT_EQ(sdk->Toasts()[0].text, "领取成功");
  EXPECT_TRUE(sdk->Shaking());
  EXPECT_TRUE(log.Contains("alert: 领取成功"));
  EXPECT_TRUE(log.Contains("ad placement ADShowNative 101"));
  RunSeconds(3);
  EXPECT_TRUE(sdk->Toasts().empty());
  EXPECT_FALSE(sdk->Shaking());
  EXPECT_FALSE(engine.QuitRequested());
  Activity::Call("ADShowQuit", "");
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_EQ(engine.QuitCode(), 0);
}

// ------------------------------------------------------------------ pictures

std::string EncodePicture(int w, int h, bool jpeg) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  auto* px = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = px + y * s->pitch + x * 4;
      p[0] = uint8_t(x * 40), p[1] = uint8_t(y * 40), p[2] = 200, p[3] = 255;
    }
  std::string out;
  SDL_RWops* rw = SDL_RWFromFP(tmpfile(), SDL_TRUE);
  if (jpeg)
    IMG_SaveJPG_RW(s, rw, 0, 90);
  else
    IMG_SavePNG_RW(s, rw, 0);
  Sint64 n = SDL_RWtell(rw);
  out.resize(size_t(n));
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  SDL_RWread(rw, out.data(), 1, size_t(n));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

TEST(HostPicture, DecodesPngAndJpegWithTheirSizeAndPixels) {
  for (bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "jpeg" : "png");
    std::string bytes = EncodePicture(5, 3, jpeg);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto pic = DecodePicture(bytes, &error);
    ASSERT_TRUE(pic) << error;
    EXPECT_EQ(pic->width, 5);
    EXPECT_EQ(pic->height, 3);
    ASSERT_EQ(pic->rgba.size(), 5u * 3 * 4);
    if (!jpeg) {
      // pixel (4, 2): red 160, green 80, blue 200
      const uint8_t* p = &pic->rgba[(2 * 5 + 4) * 4];
      EXPECT_EQ(p[0], 160);
      EXPECT_EQ(p[1], 80);
      EXPECT_EQ(p[2], 200);
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST(HostPicture, RefusesWhatIsNoPictureOrTooLargeBeforeDecoding) {
  std::string png = EncodePicture(2, 2, false);
  std::string huge = png;
  // The header says 5000 x 2: refused without decoding a pixel.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = char(0x88);
  std::string truncated = png.substr(0, png.size() / 2);
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "not a PNG or JPEG"},
      {"text", "hello, picture", "not a PNG or JPEG"},
      {"too wide", huge, "at most 4096"},
      {"truncated", truncated, "does not decode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(DecodePicture(c.bytes, &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(HostBase64, DecodesTheStandardAlphabetAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    const char* bytes;
  } cases[] = {
      {"", true, ""},
      {"TWFu", true, "Man"},
      {"TWE=", true, "Ma"},
      {"TQ==", true, "M"},
      {"TQ", true, "M"},            // padding left out
      {"TW\r\nFu\n", true, "Man"},  // line breaks of wrapped encoders
      {"TW-u", false, ""},          // URL-safe alphabet is not ours
      {"TWFuT", false, ""},         // a dangling sextet
      {"TQ==TQ==", false, ""},      // data after padding
      {"T\xc3\xa9st", false, ""},   // non-ASCII
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    EXPECT_EQ(DecodeBase64(c.text, out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.bytes);
    }
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  for (size_t n = 0; n < 5; ++n) {
    std::string back;
    ASSERT_TRUE(DecodeBase64(EncodeBase64(all.substr(0, 250 + n)), back));
    EXPECT_EQ(back, all.substr(0, 250 + n));
  }
}

}  // namespace
}  // namespace km::host
