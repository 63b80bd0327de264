#pragma once
// The desktop SDK stand-in's overlays in a window: the rewarded-video dialog (a short
// stand-in video; the reward is claimed once it has played, or the video is skipped after a
// countdown) and the alert toasts. While the dialog is open it takes the pointer and the
// Return / Escape keys; the UI underneath gets nothing.
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/canvas.h"

namespace km {

class SdkOverlay : public Service {
 public:
  static constexpr double kVideoSeconds = 4;  // the stand-in video's length
  static constexpr double kSkipAfter = 2;     // the skip button's countdown

  // Hooks the dialog and toasts into the engine's canvas (order 100, above the UI) and
  // its frame.
  void Attach(Engine& engine);
  bool DialogOpen() const;
  // A pointer change while the dialog is open: true when the dialog took it.
  bool HandlePointer(const PointerEvent& e);
  void Draw(CanvasDrawList& list);

  // Where the buttons are on the current screen (pixels from the bottom left).
  PixelRect ClaimButton() const;
  PixelRect SkipButton() const;
  bool CanClaim() const;
  bool CanSkip() const;

 private:
  void Update();
  void Answer(bool watched);
  double Elapsed() const;
  float Scale() const;
  int Width() const;
  int Height() const;

  Engine* engine_ = nullptr;
  std::string shownVideo_;
  size_t shownCount_ = 0;
  double openedAt_ = 0;
};

}  // namespace km
