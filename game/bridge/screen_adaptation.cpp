#include "game/bridge/screen_adaptation.h"

namespace km::game {

ScreenAdaptation ComputeScreenAdaptation(int width, int height, int screenW, int screenH,
                                         std::optional<float> recordedSize) {
  ScreenAdaptation r;
  // A degenerate size (a minimised window, a zero in the scene) leaves the design as it is.
  if (width <= 0 || height <= 0 || screenW <= 0 || screenH <= 0) {
    r.match = 1;
    r.cameraSize = recordedSize;
    return r;
  }
  double design = double(width) / height;
  double screen = double(screenW) / screenH;
  r.match = design <= screen ? 1.f : 0.f;
  if (recordedSize) {
    double size = design * *recordedSize / screen;
    r.cameraSize = size > *recordedSize ? float(size) : *recordedSize;
  }
  return r;
}

}  // namespace km::game
