#pragma once
// The coin offer: 5000 coins for a rewarded video. Opened from the main menu's coin button
// and wherever a purchase finds too few coins.
#include <functional>

#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class GetCoinsPanel : public BasePanel {
 public:
  KM_PANEL(GetCoinsPanel)
  Ref<Button> noBtn;  // close
  Ref<Button> freeBtn;  // watch the video

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  // Asks for the rewarded video; a watched one grants the reward.
  void GetCoins();
};

}  // namespace km::game
