#pragma once
// The next-level offer: one more level unlocked for a rewarded video.
#include <functional>

#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class UnlockPanel : public BasePanel {
 public:
  KM_PANEL(UnlockPanel)
  Ref<Button> closeBtn;  // close
  Ref<Button> unLockBtn;  // watch the video

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  // Asks for the rewarded video; a watched one grants the reward.
  void UnLockLevel();
};

}  // namespace km::game
