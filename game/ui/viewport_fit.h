#pragma once
// Keeps a camera's viewport (the ride's minimap) the shape and place it has in the UI's
// reference layout at any window shape: a rectangle of `size` reference pixels whose
// `pivot` corner sits `offset` reference pixels from the screen's `anchor` point, scaled by
// the UI canvas's factor. So it grows and shrinks with the ride's buttons and stays square
// at 4:3, 16:9, 21:9 and in portrait, instead of stretching with the screen.
#include "engine/assets/registry.h"
#include "engine/math/vec.h"
#include "engine/render/camera.h"

namespace km::game {

class ViewportFit : public Component {
 public:
  KM_COMPONENT(ViewportFit)
  Vec2 anchor{0, 1};    // the screen point it hangs from, 0..1 (0, 1: the top left)
  Vec2 pivot{0, 1};     // the viewport's own point put there, 0..1 of its size
  Vec2 offset{0, 0};    // reference pixels from the anchor to the pivot (y up)
  Vec2 size{384, 384};  // reference pixels

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnLateUpdate() override;

  // The normalised viewport (position, size) for a screen of `w` x `h` pixels whose UI is
  // scaled by `scale` pixels per reference pixel, clamped to the screen.
  void ViewportFor(float w, float h, float scale, Vec2& position, Vec2& viewportSize) const;

 private:
  void Apply();
};

}  // namespace km::game
