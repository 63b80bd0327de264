// The rewarded-video dialog and the toasts of the SDK stand-in, drawn offscreen and driven
// with scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/host/activity.h"
#include "engine/host/desktop_sdk.h"
#include "engine/input/scripted_input.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/render/sdk_overlay.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

// The receiver of the stand-in's answers.
struct Recorder : Component {
  std::vector<std::string> methods;
  bool OnMessage(const std::string& method, const std::string&) override {
    methods.push_back(method);
    return true;
  }
};

class SdkOverlayTest : public test::OffscreenGlTest<1280, 720> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    host::DesktopSdkSettings s;
    s.videoPolicy = host::VideoPolicy::Hold;
    s.answerDelay = 0;
    sdk_ = host::DesktopSdk::Install(engine_, s);
    recorder_ = engine_.CreateEntity(s.receiver)->AddComponent<Recorder>();
    overlay_ = &engine_.Service<SdkOverlay>();
    overlay_->Attach(engine_);
    // What the window does with the pointer: the dialog first.
    engine_.Service<InputService>().OnPointer().AddListener(
        [this](const PointerEvent& p) { overlay_->HandlePointer(p); });
  }
  void Seconds(double s) {
    for (int i = 0; i < int(s * 60 + 0.5); ++i) engine_.Frame(1.0 / 60.0);
  }
  void Click(PixelRect r) {
    Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    input_.MouseDown(c);
    engine_.Frame(1.0 / 60.0);
    input_.MouseUp(c);
    engine_.Frame(1.0 / 60.0);
  }
  // The messages the stand-in handed to the receiver.
  bool Answered(const std::string& method) {
    return std::find(recorder_->methods.begin(), recorder_->methods.end(), method) !=
           recorder_->methods.end();
  }
  PixelImage Shot() {
    PixelImage img;
    EXPECT_TRUE(renderer_->Backend().ReadPixels(img));
    if (const char* dir = std::getenv("KM_SHOT_DIR"))
      WritePng(std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png", img);
    return img;
  }

  ScriptedInput input_{engine_};
  std::shared_ptr<host::DesktopSdk> sdk_;
  SdkOverlay* overlay_ = nullptr;
  Recorder* recorder_ = nullptr;
};

TEST_F(SdkOverlayTest, SkipWaitsForItsCountdownAndAnswersFail) {
  sdk_->Call("ADShowVideo", "100 coins");
  Seconds(0.5);
  ASSERT_TRUE(overlay_->DialogOpen());
  Click(overlay_->SkipButton());
  EXPECT_TRUE(overlay_->DialogOpen()) << "skip is not offered before the countdown ends";
  Click(overlay_->ClaimButton());
  EXPECT_TRUE(overlay_->DialogOpen()) << "nothing to claim before the video played";
  Seconds(SdkOverlay::kSkipAfter);
  PixelImage img = Shot();
  // The screen is dimmed around the dialog (black clear colour, dim over it stays dark) and
  // the dialog's accent line is drawn at its top.
  const uint8_t* top = img.At(640, 720 / 2 - 218);
  EXPECT_GT(top[0], 200);
  Click(overlay_->SkipButton());
  EXPECT_FALSE(overlay_->DialogOpen());
  Seconds(0.1);
  EXPECT_TRUE(Answered("callFail"));
  EXPECT_FALSE(Answered("callMsg"));
}

TEST_F(SdkOverlayTest, WatchingToTheEndAndClaimingAnswersSuccess) {
  sdk_->Call("ADShowVideo", "energy");
  Seconds(SdkOverlay::kVideoSeconds + 0.2);
  ASSERT_TRUE(overlay_->CanClaim());
  Shot();
  input_.Press(Key::Return);  // the keyboard claims too
  Seconds(0.1);
  EXPECT_FALSE(overlay_->DialogOpen());
  EXPECT_TRUE(Answered("callMsg"));
}

TEST_F(SdkOverlayTest, TwoHeldVideosAreAnsweredInTurnEachWithItsOwnCountdown) {
  sdk_->Call("ADShowVideo", "first");
  sdk_->Call("ADShowVideo", "second");
  Seconds(SdkOverlay::kSkipAfter + 0.1);
  Click(overlay_->SkipButton());
  ASSERT_TRUE(overlay_->DialogOpen());
  EXPECT_EQ(sdk_->VideoOverlay()->reason, "second");
  EXPECT_FALSE(overlay_->CanSkip()) << "the second video starts its own countdown";
  Seconds(SdkOverlay::kSkipAfter + 0.1);
  Click(overlay_->SkipButton());
  EXPECT_FALSE(overlay_->DialogOpen());
}

TEST_F(SdkOverlayTest, AlertsShowAsToastsThatGo) {
  sdk_->Call("ADShowAlert", "金币不足 Not enough coins");
  Seconds(0.2);
  PixelImage img = Shot();
  // The toast's accent bar on the left of its box, low on the screen.
  int accent = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 1280; ++x) {
      const uint8_t* p = img.At(x, 719 - y);
      accent += p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 80;
    }
  EXPECT_GT(accent, 100);
  Seconds(3);
  EXPECT_TRUE(sdk_->Toasts().empty());
}

}  // namespace
}  // namespace km
