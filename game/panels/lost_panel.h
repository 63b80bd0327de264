#pragma once
// The crash: offers the next level (through a rewarded video while it is still locked;
// not at all after a free ride), the same level again, or the menu.
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/ui/base_panel.h"

namespace km::game {

class LostPanel : public BasePanel {
 public:
  KM_PANEL(LostPanel)
  Ref<Button> nextBtn;
  Ref<Button> restartBtn;
  Ref<Button> homeBtn;
  Ref<Image> adIcon;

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
