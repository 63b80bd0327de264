#pragma once
// The random-props event: one of four props (lucky bag, gift box, balloon, shake) with a
// tap button and a bar that loses one tap a second. Filling the bar (3 to 7 taps, drawn when
// the panel is made) asks for a rewarded video; a watched one grants a random prize. Game
// time stands still while the panel is open; everything of it runs on real time. The close
// button appears after `closeBtnTime` seconds.
#include <functional>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ui/base_panel.h"

namespace km::game {

// The texts of prop variant `fdIndex` (0..3) in the current language.
struct PropTexts {
  std::string instruction;
  std::string button;
};
PropTexts PropTextsOf(int fdIndex);

class FDPanel : public BasePanel {
 public:
  KM_PANEL(FDPanel)
  std::vector<Ref<Entity>> FdTypeObj;  // the four variants; each one's first child animates
  Ref<Button> closeBtn;
  Ref<Button> openBtn;  // the tap button
  Ref<Text> fdBtnText;
  Ref<Text> fdContext;
  Ref<Slider> fdSlider;  // tap progress 0..1
  float btnNum = 0;
  int btnMax = 5;
  int closeBtnTime = 5;
  int fdIndex = 0;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  void onBtn();
  void onDele();
  // Grants a random prize, game time running again, this panel closed, the reward tip.
  static void GetReward();

 private:
  Routine ReduceProgress();
  void ShowProgress();
  TweenHandle rocking_;
  bool asked_ = false;  // the video was asked for: further taps do nothing
};

}  // namespace km::game
