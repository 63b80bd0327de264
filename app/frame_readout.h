#pragma once
// The frame-rate read-out that F3 (or --show-fps) puts in the window's top left corner:
// frames per second and the mean and worst frame time over the last second, then the
// draw calls and triangles of the last frame. Drawn by the canvas above everything else.
// The text is remade once a second, not every frame, so it stays readable and cheap (its
// drawing is cached by the canvas until it changes).
#include <string>

#include "engine/render/canvas.h"
#include "engine/render/renderer.h"

namespace km::app {

class FrameReadout {
 public:
  void SetShown(bool on);
  bool Shown() const { return shown_; }
  void Toggle() { SetShown(!shown_); }

  // One frame: its real duration in seconds and the drawing's counts of the frame drawn.
  void AddFrame(double seconds, const FrameStats& stats);
  // The current text ("60 fps  16.7 ms (worst 18.2)  140 draw calls  36k triangles"); empty
  // until the first second has been measured.
  const std::string& Text() const { return text_; }
  // Adds the read-out to the canvas (nothing while hidden).
  void Draw(CanvasDrawList& list, int screenWidth, int screenHeight) const;

  static constexpr double kPeriod = 1.0;  // seconds between two texts

 private:
  bool shown_ = false;
  double spent_ = 0, worst_ = 0;
  int frames_ = 0;
  std::string text_;
};

}  // namespace km::app
