#pragma once
// The lucky wheel of the main menu: eight segments of coins or energy, one spin for 500
// coins or five for a rewarded video. A spin turns the wheel clockwise for 4 s (cubic
// ease-in-out) through four or five extra turns to the drawn segment; its prize is then
// granted and shown in the reward tip, whose taking releases the next spin of a series.
#include <functional>

#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/base_panel.h"

namespace km::game {

struct WheelPrize {
  int kind;    // 1 coins, 2 energy, 0 nothing
  int amount;
};
// The prize of segment `dwId` (1..8); outside that, kind 0 and amount 0.
WheelPrize WheelPrizeOf(int dwId);
// A draw: uniform over segments 1..7 (segment 8 is never drawn).
int DrawWheelSegment(Random& random);
// The clockwise turn (negative degrees) from angle `z` to segment `dwId` after `k` extra turns.
float WheelTurnDegrees(float z, int dwId, int k);

class TurnPanel : public BasePanel {
 public:
  KM_PANEL(TurnPanel)
  Ref<Entity> turnTable;
  Ref<Button> adDrawBtn;
  Ref<Button> coinDrawBtn;
  Ref<Button> probabilityBtn;
  Ref<Button> closeBtn;
  Ref<Text> price;
  int drawPrice = 500;
  TweenHandle sequence;
  int dwId = 1;
  bool Drawflag = false;
  bool isFiveDraw = false;
  int remaining = 0;  // spins left in a five-spin series

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;
  // The five-spin series, one step per frame.
  void OnUpdate() override;

  void PlayTurn();
  void AdPlayTurn();
  void PlayDraw();
  void PlayFiveDraw();
  int GetDwId();
  void ClearTween();
  void OnTurnUpdate() { Drawflag = false; }
  void OnTurnFinished();

 private:
  void SetButtons(bool on);
  void PrizeTaken();
  bool waitingForPrize_ = false;
};

}  // namespace km::game
