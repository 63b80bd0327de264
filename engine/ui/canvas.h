#pragma once
// A screen-space canvas: the root of a UI tree. Its scaler maps canvas units to screen
// pixels so that layouts made for `referenceResolution` fit any screen: the factor is
// matched to the width (matchWidthOrHeight 0), the height (1) or in between (on a
// logarithmic scale, so halving one side and doubling the other cancel out).
#include "engine/assets/registry.h"
#include "engine/math/vec.h"

namespace km {

class Canvas : public Component {
 public:
  KM_COMPONENT(Canvas)
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0;
  // With true, the factor is the smaller of the width's and the height's: the whole reference
  // layout fits every screen shape, so things anchored to opposite sides never meet (at 21:9
  // or wider as much as in portrait). matchWidthOrHeight is then unused.
  bool expand = false;
  // Canvases draw in increasing order; the last drawn is on top for the pointer too.
  int sortOrder = 0;
  // With false, one canvas unit is one pixel.
  bool scaleWithScreenSize = true;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  // The factor for a screen of `w` × `h` pixels.
  float ScaleFactorFor(float w, float h) const;
  // The last factor applied by the layout pass.
  float ScaleFactor() const { return scaleFactor_; }

 private:
  friend class UiSystem;
  float scaleFactor_ = 1;
};

}  // namespace km
