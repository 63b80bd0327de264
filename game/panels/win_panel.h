#pragma once
// The finish: unlocks the next level when the furthest one was won, and offers the next
// level, the same one again, or the menu. It shows the ride's time and the level's best.
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/base_panel.h"

namespace km::game {

class WinPanel : public BasePanel {
 public:
  KM_PANEL(WinPanel)
  Ref<Button> nextBtn;
  Ref<Button> restartBtn;
  Ref<Button> homeBtn;
  Ref<Text> rideTimeText, bestTimeText;  // optional: hidden when no time is known

  void VisitFields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;
  bool CheckLayout() override;

  void Next();
  void Restart();
  void GoHome();
  // Writes the times of the ride just finished (RideTimes) in the current language.
  void ShowTimes();
};

}  // namespace km::game
