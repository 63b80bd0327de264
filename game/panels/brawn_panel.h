#pragma once
// The energy offer: 10 energy units (past the cap) for a rewarded video. Opened whenever a
// ride is started with no energy, and from the main menu's energy button.
#include <functional>

#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class BrawnPanel : public BasePanel {
 public:
  KM_PANEL(BrawnPanel)
  Ref<Button> noBtn;  // close
  Ref<Button> freeBtn;  // watch the video

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  // Asks for the rewarded video; a watched one grants the reward.
  void GetBrawn();
};

}  // namespace km::game
