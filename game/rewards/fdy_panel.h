#pragma once
// The lucky-bag rain event: an opening card with a rocking bag, then (START or a tap on the
// bag) the rain form where bags fall for 20 seconds. Tapping 3 to 7 of them (drawn when the
// panel is made) asks for a rewarded video; a watched one grants a random prize. The rain
// ends too when its countdown reaches 0 or the close button (shown after `closeBtnTime`
// seconds) is pressed, without a prize. Game time stands still while the panel is open.
#include <functional>

#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "game/rewards/rain_anime.h"
#include "game/ui/base_panel.h"

namespace km::game {

class FDYPanel : public BasePanel {
 public:
  KM_PANEL(FDYPanel)
  Ref<RainAnime> rainAnime;
  Ref<Entity> fdItem;  // the opening card's bag; its first child animates
  Ref<Button> closeBtn;
  Ref<Button> openBtn;
  Ref<Button> formBtn;
  Ref<Entity> OpenForm;
  Ref<Entity> FDYForm;
  int btnNum = 0;
  int btnMax = 5;
  int closeBtnTime = 5;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  // A bag was tapped.
  void OnBtnClick();
  // Every bag gone and this panel closed.
  void onDele();
  static void GetReward();

 private:
  void StartRain();
  TweenHandle rocking_;
  bool asked_ = false;  // the video was asked for: further bags count nothing
};

}  // namespace km::game
