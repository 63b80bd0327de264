#include "engine/ui/graphic.h"

#include "engine/assets/registry.h"
#include "engine/core/entity.h"

namespace km {

void Graphic::VisitFields(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
}

void Graphic::OnCreate() {
  // Every graphic needs a rectangle; layouts usually carry one, code-made ones may not.
  if (!entity().GetComponent<UiRect>()) entity().AddComponent<UiRect>();
}

UiRect* Graphic::rect() const { return entity().GetComponent<UiRect>(); }

}  // namespace km
