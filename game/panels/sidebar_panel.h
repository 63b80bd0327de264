#pragma once
// The side-bar invitation: OK opens the SDK's side-bar view, both buttons close it.
#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class SidebarPanel : public BasePanel {
 public:
  KM_PANEL(SidebarPanel)
  Ref<Button> okBtm;
  Ref<Button> closeBtn;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
};

}  // namespace km::game
