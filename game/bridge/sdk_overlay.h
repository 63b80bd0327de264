#pragma once
// What the desktop stand-in of the SDK shows in a window: the rewarded-video dialog (a short
// stand-in video; the reward is claimed once it has played, or the video is skipped after a
// countdown) and the alert toasts. It is a UI layer like any other: its own canvas above
// the game's (sort order 1000), laid out, drawn and hit by the pointer through the UI. While
// the dialog is open a full-screen dim takes every pointer press, and Return claims,
// Escape skips.
#include <array>
#include <string>

#include "engine/assets/registry.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace km::game {

class DesktopSdk;

class SdkOverlay : public Component {
 public:
  KM_COMPONENT(SdkOverlay)
  static constexpr double kVideoSeconds = 4;  // the stand-in video's length
  static constexpr double kSkipAfter = 2;     // the skip button's countdown
  static constexpr int kSortOrder = 1000;     // above every canvas of the game
  static constexpr size_t kToastsShown = 4;

  // Makes the overlay on an entity kept across scenes (once per engine) and returns it.
  static SdkOverlay* Install(Engine& engine);
  static SdkOverlay* Of(Engine& engine);

  void OnCreate() override;
  void OnUpdate() override;

  bool DialogOpen() const;
  bool CanClaim() const;
  bool CanSkip() const;
  // The buttons, for tests and scripts that press them.
  Button* ClaimButton() const { return claim_.Get(); }
  Button* SkipButton() const { return skip_.Get(); }
  // The toast texts shown now, newest first.
  std::vector<std::string> ShownToasts() const;

 private:
  struct ToastSlot {
    Ref<Entity> root;
    Ref<Text> text;
  };
  DesktopSdk* Sdk() const;
  void Answer(bool watched);
  double Now() const;
  double Elapsed() const { return Now() - openedAt_; }
  void ShowDialog(const std::string& reason);
  void ShowToasts();

  Ref<Entity> dialog_;
  Ref<UiRect> band_;
  Ref<Text> reason_;
  Ref<Image> progress_;
  Ref<Button> skip_, claim_;
  Ref<Image> skipFace_, claimFace_;
  Ref<Text> skipText_, claimText_;
  std::array<ToastSlot, kToastsShown> toasts_;
  std::string shownVideo_;  // command and reason of the video the dialog shows
  size_t shownCount_ = 0;
  double openedAt_ = 0;
};

}  // namespace km::game
