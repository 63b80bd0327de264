#pragma once
// The logout confirmation: yes hands the logout to the SDK ("onLogout").
#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class LogoutPanel : public BasePanel {
 public:
  KM_PANEL(LogoutPanel)
  Ref<Button> noBtn;
  Ref<Button> yesBtn;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;
  void LogoutGame();
};

}  // namespace km::game
