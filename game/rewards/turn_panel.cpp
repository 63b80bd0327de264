/*
 * Spins an eight-segment wheel and pays the prize of a segment drawn beforehand. A spin is bought
 * with coins, or five come in a row after a rewarded video; both go through PlayDraw, which picks
 * the segment and starts the tween. When the tween completes, the prize is paid and a tip opens,
 * whose callback runs PrizeTaken and frees the buttons. In a series `Drawflag` is the handover:
 * PrizeTaken raises it, and OnUpdate answers with the next spin until `remaining` is 0.
 */
#include "game/rewards/turn_panel.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/log.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/main_panel.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/tips_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(TurnPanel);

// Segment 5 gives 100 * 3 = 300 coins and segment 6 gives 3 energy. A number outside 1 to 8 gives
// kind 0, for which OnTurnFinished pays nothing.
WheelPrize WheelPrizeOf(int dwId) {
  if (dwId < 1 || dwId > 8) return {0, 0};
  // Odd segments coins 100..400, even ones energy 1..4.
  return dwId % 2 ? WheelPrize{1, 100 * ((dwId + 1) / 2)} : WheelPrize{2, dwId / 2};
}

int DrawWheelSegment(Random& random) { return random.Range(1, 8); }

float WheelTurnDegrees(float z, int dwId, int k) {
  // Including the current angle `z` cancels it, so the wheel ends at 45 * (dwId - 1) wherever it
  // started. With z 30, dwId 3 and k 4 the turn is -1740; 30 - 1740 = -1710, which is the same
  // angle as 90. The wheel makes at least `k` full turns.
  return -(360.0f * k + 360.0f - 45.0f * (dwId - 1) + z);
}

void TurnPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("turnTable", turnTable);
  v.Field("adDrawBtn", adDrawBtn);
  v.Field("coinDrawBtn", coinDrawBtn);
  v.Field("probabilityBtn", probabilityBtn);
  v.Field("closeBtn", closeBtn);
  v.Field("price", price);
  v.Field("drawPrice", drawPrice);
}

bool TurnPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(turnTable), "turnTable") && ok;
  ok = Require(bool(adDrawBtn), "adDrawBtn") && ok;
  ok = Require(bool(coinDrawBtn), "coinDrawBtn") && ok;
  ok = Require(bool(probabilityBtn), "probabilityBtn") && ok;
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  return Require(bool(price), "price") && ok;
}

void TurnPanel::Init() {
  price->SetText("X" + std::to_string(drawPrice));
  BindWithSound(adDrawBtn.Get(), [this] { AdPlayTurn(); });
  BindWithSound(coinDrawBtn.Get(), [this] { PlayTurn(); });
  BindWithSound(probabilityBtn.Get(), [] { UIManager::Instance().ShowPanel("ProbabilityPanel"); });
  BindWithSound(closeBtn.Get(), [] { UIManager::Instance().HidePanel(kPanelName); });
}

void TurnPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdInGame();
}

void TurnPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

void TurnPanel::SetButtons(bool on) {
  // The odds button is left out and stays usable during a spin.
  adDrawBtn->interactable = on;
  coinDrawBtn->interactable = on;
  closeBtn->interactable = on;
}

void TurnPanel::PlayTurn() {
  BrawnManager& store = BrawnManager::Instance();
  // Checked before the coins are taken; a balance equal to the price is enough.
  if (store.Coins() < drawPrice) {
    UIManager::Instance().ShowPanel("GetCoinsPanel");
    return;
  }
  store.DelCoins(drawPrice);
  if (auto* main = UIManager::Instance().GetPanel<MainPanel>()) main->ChangeCoins();
  // Keeps OnUpdate from adding spins to a bought one, even after an earlier series left this set.
  isFiveDraw = false;
  PlayDraw();
}

void TurnPanel::AdPlayTurn() {
  ClientIdeSystem::Control("ADShowVideo", "Draws", true, BoolCallback([](bool ok) {
                             auto* self = UIManager::Instance().GetPanel<TurnPanel>();
                             if (!ok) {
                               AdShow::AdAlert("抽奖失败!", "Lottery failed!");
                               return;
                             }
                             if (!self) return;
                             self->isFiveDraw = true;
                             self->PlayFiveDraw();
                           }));
}

int TurnPanel::GetDwId() { return DrawWheelSegment(Random::Shared()); }

void TurnPanel::ClearTween() {
  if (sequence.IsActive()) sequence.Kill(false);
  sequence = {};
}

void TurnPanel::PlayDraw() {
  // PlayFiveDraw and OnUpdate lower `Drawflag` before calling this, so the buttons are locked for
  // each spin of a series.
  SetButtons(Drawflag);
  ClearTween();
  const int k = Random::Shared().Range(4, 6);
  // The result is fixed before the wheel moves: the turn is computed to stop on this segment, and
  // the payout reads `dwId`, not the final angle.
  dwId = GetDwId();
  float z = std::fmod(turnTable->transform().LocalEulerAngles().z, 360.0f);
  // fmod keeps the sign of its input, so -90 becomes 270 here and `z` stays within one positive
  // turn.
  if (z < 0) z += 360.0f;
  waitingForPrize_ = true;
  sequence = Tweens::RotateBy(turnTable.Get(), Vec3{0, 0, 1}, WheelTurnDegrees(z, dwId, k), 4.0f)
                 .SetEase(Ease::InOutCubic)
                 .OnUpdate([this] { OnTurnUpdate(); })
                 .OnComplete([this] { OnTurnFinished(); });
}

void TurnPanel::OnTurnFinished() {
  Log::Info(fmt::format("奖牌ID:{}", dwId));
  const WheelPrize prize = WheelPrizeOf(dwId);
  BrawnManager& store = BrawnManager::Instance();
  // Paid before the tip opens, so the prize does not depend on the player closing it.
  if (prize.kind == 1) store.AddCoins(prize.amount);
  if (prize.kind == 2) store.AddBrawns(prize.amount);
  if (prize.kind == 1) Log::Info(fmt::format("奖励{}金币", prize.amount));
  if (prize.kind == 2) Log::Info(fmt::format("奖励{}体力", prize.amount));
  if (auto* tip = UIManager::Instance().ShowPanel<TipsPanel>())
    tip->UpdateContext(prize.kind, prize.amount, [] {
      if (auto* self = UIManager::Instance().GetPanel<TurnPanel>()) self->PrizeTaken();
      if (auto* main = UIManager::Instance().GetPanel<MainPanel>()) {
        main->ChangeBrawn();
        main->ChangeCoins();
      }
    });
}

void TurnPanel::PrizeTaken() {
  waitingForPrize_ = false;
  Drawflag = true;
  SetButtons(true);
  // After a single spin the flag goes down again, so the next PlayDraw locks the buttons with it.
  // In a series it stays up until OnUpdate has seen it.
  if (!isFiveDraw) Drawflag = false;
}

void TurnPanel::PlayFiveDraw() {
  // The first spin starts here and leaves 4; OnUpdate starts the other four, bringing this to 0,
  // and ends the series once the fifth prize is taken.
  remaining = 5;
  Drawflag = false;
  PlayDraw();
  --remaining;
}

void TurnPanel::OnUpdate() {
  // The series waits for the prize of the last spin to be taken.
  if (!isFiveDraw || remaining < 0 || !Drawflag) return;
  if (remaining > 0) {
    // Lowered before the spin, so later updates wait until PrizeTaken raises it again.
    Drawflag = false;
    PlayDraw();
    --remaining;
  } else {
    Log::Info("结束抽奖");
    Drawflag = false;
    // -1 marks the series as over; `isFiveDraw` is still set, so this value is what makes later
    // updates return early.
    remaining = -1;
  }
}

}  // namespace km::game
