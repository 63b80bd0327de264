#pragma once
// Fitting the design resolution to the screen: the canvases' width-or-height match and the
// orthographic size of the main camera.
#include <optional>

namespace km::game {

struct ScreenAdaptation {
  float match = 0;                  // 1 matches the height, 0 the width
  std::optional<float> cameraSize;  // set when a main orthographic camera exists
};

// Design width × height on a screen of screenW × screenH. `recordedSize` is the camera's
// orthographic size at the last scene load, or nothing without an orthographic camera.
ScreenAdaptation ComputeScreenAdaptation(int width, int height, int screenW, int screenH,
                                         std::optional<float> recordedSize);

}  // namespace km::game
