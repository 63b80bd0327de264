#pragma once
// A constant spin: every physics step the object turns by `don` (Euler degrees) about itself.
#include "engine/assets/registry.h"

namespace km::game {

class UIRotate : public Component {
 public:
  KM_COMPONENT(UIRotate)
  Vec3 don{0, 0, 0};

  void VisitFields(FieldVisitor& v) override { v.Field("don", don); }
  void OnFixedUpdate() override;
};

}  // namespace km::game
