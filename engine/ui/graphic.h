#pragma once
// The base of everything the canvas draws (Image, Text). Its visual state is plain data:
// the drawing module reads `color`, `tint`, and the values the layout pass writes
// (`drawAlpha`, `clipped`, `clipRect`) together with the entity's UiRect corners.
#include "engine/assets/registry.h"
#include "engine/math/color.h"
#include "engine/ui/ui_rect.h"

namespace km {

class Graphic : public Component {
 public:
  Color color = Color::White();
  // Whether the ray caster sees this graphic.
  bool raycastTarget = true;
  // Multiplies `color`; set by buttons for their colour tint, not stored in layouts.
  Color tint = Color::White();

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;

  UiRect* rect() const;
  // The colour to draw: color × tint with the alpha groups above applied.
  Color DrawColor() const {
    Color c = color * tint;
    c.a *= drawAlpha;
    return c;
  }

  // ---- written by the layout pass
  float drawAlpha = 1;     // product of the alpha groups above (and on) this entity
  bool blocked = false;    // an alpha group above does not block the pointer
  bool clipped = false;    // inside a clipping area: draw only inside `clipRect`
  UiBox clipRect;          // screen pixels
};

}  // namespace km
