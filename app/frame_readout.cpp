/*
 * Sums frame times while shown and turns them into one line of text each time a full period has
 * been added up, then starts the sums again. Drawing only reads that text, so it can run every
 * frame between two updates.
 */
#include "app/frame_readout.h"

#include <fmt/format.h>

#include <algorithm>

namespace km::app {

void FrameReadout::SetShown(bool on) {
  if (on == shown_) return;
  shown_ = on;
  // A fresh measure each time it appears: no half-second figure from before.
  spent_ = worst_ = 0;
  frames_ = 0;
  text_.clear();
}

void FrameReadout::AddFrame(double seconds, const FrameStats& stats) {
  // Written as a negation so that NaN is dropped too; it would otherwise spoil the sum.
  if (!shown_ || !(seconds >= 0)) return;
  spent_ += seconds;
  worst_ = std::max(worst_, seconds);
  ++frames_;
  if (spent_ < kPeriod) return;
  // 60 frames adding up to 1.0 s give a mean of 16.7 ms and 60 fps.
  double mean = spent_ / frames_;
  std::string triangles = stats.triangles >= 10000 ? fmt::format("{}k", stats.triangles / 1000)
                                                   : fmt::format("{}", stats.triangles);
  text_ = fmt::format("{:.0f} fps  {:.1f} ms (worst {:.1f})  {} draw calls  {} triangles",
                      mean > 0 ? 1.0 / mean : 0.0, mean * 1000, worst_ * 1000, stats.drawCalls,
                      triangles);
  spent_ = worst_ = 0;
  frames_ = 0;
}

void FrameReadout::Draw(CanvasDrawList& list, int screenWidth, int screenHeight) const {
  if (!shown_) return;
  // Readable at any window size: a 40th of the height, 14 to 32 pixels.
  int size = std::clamp(screenHeight / 40, 14, 32);
  float margin = float(size) * 0.5f;
  float height = float(size) * 1.6f;
  float width = std::min(float(screenWidth) - 2 * margin, float(size) * 30.0f);
  // y grows upwards: at a screen height of 720 the size is 18, and the band's lower edge lies at
  // 682.2.
  PixelRect back{margin, float(screenHeight) - margin - height, width, height};
  list.Rect(back, Color{0, 0, 0, 0.6f});
  PixelRect inner{back.x + margin * 0.6f, back.y, back.w - margin * 1.2f, back.h};
  list.Text(inner, text_.empty() ? std::string("... fps") : text_, size, Color{1, 1, 1, 1},
            CanvasTextAlign::Left, CanvasTextVAlign::Middle);
}

}  // namespace km::app
