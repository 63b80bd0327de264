#pragma once
// The safe-area inset for an object outside the panels, applied like the panels' own.
#include "engine/assets/registry.h"
#include "engine/ui/ui_rect.h"

namespace km::game {

class AdaptScreen : public Component {
 public:
  KM_COMPONENT(AdaptScreen)
  Ref<UiRect> formTransForm;
  bool IsPortrait = false;
  int hight = 0;
  int width = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
};

}  // namespace km::game
