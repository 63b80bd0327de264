#pragma once
// The seven-day sign-in calendar of the main menu. Each day object of `checkInButtons` has
// three markers at child positions 3, 4 and 5: 3 "not signed" (holding the make-up button
// "BuSignBtn", reachable only for a past day), 4 "today" (holding the sign button "SignBtn"),
// 5 "signed". The rules live in SignCalendar; this panel draws them and grants.
#include <array>
#include <functional>
#include <vector>

#include "engine/ui/button.h"
#include "game/rewards/sign_calendar.h"
#include "game/ui/base_panel.h"

namespace km::game {

class SignPanel : public BasePanel {
 public:
  KM_PANEL(SignPanel)
  Ref<Button> closeBtn;
  std::vector<Ref<Entity>> checkInButtons;  // day 1 first
  std::array<int, kSignSlots> checkInRecords{};
  int diffDay = 0;
  int signId = 0;
  int rewardDay = 7;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  // Today's sign-in (`id` 1..7 only sets signId).
  void Sign(int id);
  // Make-up of day `id` (1..7) by a rewarded video.
  void BuSign(int id);
  // Grants the coins of slot `today` and shows them in the reward tip.
  void GetReward(int today);
  // Reads the store and shows each day's marker.
  void DrawCalendar();

 private:
  void WriteRecords();
  SignCalendar calendar_;
};

}  // namespace km::game
