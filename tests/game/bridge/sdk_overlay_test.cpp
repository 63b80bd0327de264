// The rewarded-video dialog and the toasts of the SDK stand-in: a UI layer above the game's,
// drawn offscreen through the canvas and pressed through the UI's pointer events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/input/scripted_input.h"
#include "engine/render/ui_drawer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/bridge/desktop_sdk.h"
#include "game/bridge/sdk_overlay.h"
#include "tests/engine/render/offscreen_gl.h"
#include "tests/game/menu_driver.h"

namespace km::game {
namespace {

// The receiver of the stand-in's answers.
struct Recorder : Component {
  std::vector<std::string> methods;
  bool OnMessage(const std::string& method, const std::string&) override {
    methods.push_back(method);
    return true;
  }
};

class SdkOverlayTest : public test::OffscreenGlTest<1280, 720>, public testing::MenuDriver {
 protected:
  SdkOverlayTest() : MenuDriver(engine_, 0) {}
  // The overlay is made by a call of the SDK since the last frame: laid out before a press.
  void BeforePress() override { engine_.Service<UiSystem>().LayoutAll(); }
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    InstallUiDrawing(engine_);
    engine_.Service<UiSystem>().SetScreenSize(1280, 720);
    DesktopSdkSettings s;
    s.videoPolicy = VideoPolicy::Hold;
    s.answerDelay = 0;
    sdk_ = DesktopSdk::Install(engine_, s);
    recorder_ = engine_.CreateEntity(s.receiver)->AddComponent<Recorder>();
    overlay_ = SdkOverlay::Install(engine_);
    // A game canvas under the overlay with one button over the whole screen.
    Entity* game = engine_.CreateEntity("GameCanvas");
    game->AddComponent<UiRect>()->Stretch();
    game->AddComponent<Canvas>();
    Entity* under = engine_.CreateEntity("Under", game);
    under->AddComponent<UiRect>()->Stretch();
    under->AddComponent<Image>()->color = Color{0.2f, 0.5f, 0.3f, 1};
    under->AddComponent<Button>()->onClick.AddListener([this] { ++underClicks_; });
  }
  void Seconds(double s) {
    for (int i = 0; i < int(s * 60 + 0.5); ++i) engine_.Frame(1.0 / 60.0);
  }
  bool Answered(const std::string& method) {
    return std::find(recorder_->methods.begin(), recorder_->methods.end(), method) !=
           recorder_->methods.end();
  }
  PixelImage Shot() {
    PixelImage img;
    renderer_->DrawNow(engine_);
    EXPECT_TRUE(renderer_->Backend().ReadPixels(img));
    if (const char* dir = std::getenv("KM_SHOT_DIR"))
      WritePng(std::string(dir) + "/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png",
               img);
    return img;
  }

  ScriptedInput input_{engine_};
  std::shared_ptr<DesktopSdk> sdk_;
  SdkOverlay* overlay_ = nullptr;
  Recorder* recorder_ = nullptr;
  int underClicks_ = 0;
};

TEST_F(SdkOverlayTest, SkipWaitsForItsCountdownAndAnswersFail) {
  sdk_->Call("ADShowVideo", "100 coins");
  Seconds(0.5);
  ASSERT_TRUE(overlay_->DialogOpen());
  Click(overlay_->SkipButton());
  EXPECT_TRUE(overlay_->DialogOpen()) << "skip is not offered before the countdown ends";
  Click(overlay_->ClaimButton());
  EXPECT_TRUE(overlay_->DialogOpen()) << "nothing to claim before the video played";
  Press({40, 40});
  EXPECT_EQ(underClicks_, 0) << "the dialog takes every press while it is open";
  Seconds(SdkOverlay::kSkipAfter);
  PixelImage img = Shot();
  // The dialog's accent line at the top of its panel, on a dimmed screen.
  const uint8_t* top = img.At(640, 720 / 2 - 218);
  EXPECT_GT(top[0], 200);
  const uint8_t* dimmed = img.At(40, 680);
  EXPECT_LT(dimmed[1], 0.5 * 255 * 0.5) << "the game's green, dimmed";
  Click(overlay_->SkipButton());
  EXPECT_FALSE(overlay_->DialogOpen());
  Seconds(0.1);
  EXPECT_TRUE(Answered("callFail"));
  EXPECT_FALSE(Answered("callMsg"));
  Press({40, 40});
  EXPECT_EQ(underClicks_, 1) << "once closed, the game gets the pointer again";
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
  EXPECT_EQ(overlay_->ShownToasts(), std::vector<std::string>{"金币不足 Not enough coins"});
  PixelImage img = Shot();
  // The toast's accent bar on the left of its box, low on the screen.
  int accent = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 1280; ++x) {
      const uint8_t* p = img.At(x, 719 - y);
      accent += p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 80;
    }
  EXPECT_GT(accent, 100);
  Press({640, 100});
  EXPECT_EQ(underClicks_, 1) << "a toast takes no press";
  Seconds(3);
  EXPECT_TRUE(sdk_->Toasts().empty());
  EXPECT_TRUE(overlay_->ShownToasts().empty());
}

}  // namespace
}  // namespace km::game
