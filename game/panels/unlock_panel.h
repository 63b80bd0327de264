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
  // The same offer for a skin of the unlock-skin shop: until the offer closes, its video
  // button runs `watch` and its message names a skin.
  void OfferSkin(std::function<void()> watch);

 private:
  void SetText(const char* path, const char* zh, const char* en);
  std::function<void()> skinWatch_;
};

}  // namespace km::game
