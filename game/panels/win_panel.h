#pragma once
// The finish: unlocks the next level when the furthest one was won, and offers the next
// level, the same one again, or the menu.
#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class WinPanel : public BasePanel {
 public:
  KM_PANEL(WinPanel)
  Ref<Button> nextBtn;
  Ref<Button> restartBtn;
  Ref<Button> homeBtn;

  void VisitFields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;
  bool CheckLayout() override;

  void Next();
  void Restart();
  void GoHome();
};

}  // namespace km::game
