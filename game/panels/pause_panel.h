#pragma once
// The pause dialog: stops game time while open (its own animations run on real time) and
// offers restart, home and resume.
#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class PausePanel : public BasePanel {
 public:
  KM_PANEL(PausePanel)
  Ref<Button> restartBtn;
  Ref<Button> homeBtn;
  Ref<Button> resumeBtn;

  void VisitFields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;
  bool CheckLayout() override;

  void Restart();
  void GoHome();
  void Resume();
};

}  // namespace km::game
