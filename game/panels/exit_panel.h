#pragma once
// The exit confirmation. Opening asks the channel first: with the in-game exit dialog
// (`showExit`) it opens; without, the game goes straight to the SDK's quit.
#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class ExitPanel : public BasePanel {
 public:
  KM_PANEL(ExitPanel)
  Ref<Button> noBtn;
  Ref<Button> yesBtn;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void ExitGame();
};

}  // namespace km::game
