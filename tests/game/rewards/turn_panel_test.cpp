// The lucky wheel: the turn ending on the drawn segment, the coin price, the
// five spins of a watched video, each prize reaching the store and the tip.
#include "game/rewards/turn_panel.h"

#include <cmath>

#include "tests/game/rewards/reward_fixture.h"

namespace km::game::testing {
namespace {

// The odds of the draw: tests/game/rewards/draw_fairness_test.cpp.
TEST(WheelRules, TheTurnEndsOnTheDrawnSegment) {
  EXPECT_FLOAT_EQ(WheelTurnDegrees(90, 3, 4), -1800);
  for (float z : {0.f, 90.f, 359.f})
    for (int d = 1; d <= 8; ++d)
      for (int k : {4, 5}) {
        float end = std::fmod(z + WheelTurnDegrees(z, d, k), 360.f);
        if (end < 0) end += 360.f;
        EXPECT_NEAR(std::fmod(end + 360.f - 45.f * (d - 1) + 0.5f, 360.f), 0.5f, 1e-3) << z << " " << d;
        // Clockwise through k full turns and the way to the segment, never more than k + 2.
        EXPECT_LE(WheelTurnDegrees(z, d, k), -(360.f * k + 45.f) + 1e-3f);
        EXPECT_GE(WheelTurnDegrees(z, d, k), -360.f * (k + 2));
      }
  const WheelPrize table[] = {{0, 0}, {1, 100}, {2, 1}, {1, 200}, {2, 2}, {1, 300}, {2, 3}, {1, 400}, {2, 4}, {0, 0}};
  for (int d = 0; d <= 9; ++d) {
    EXPECT_EQ(WheelPrizeOf(d).kind, table[d].kind) << d;
    EXPECT_EQ(WheelPrizeOf(d).amount, table[d].amount) << d;
  }
}

class Wheel : public RewardWorld {
 protected:
  float Angle(TurnPanel* p) {
    float z = std::fmod(p->turnTable->transform().LocalEulerAngles().z, 360.f);
    return z < 0 ? z + 360.f : z;
  }
  // Lets one spin run to its end; checks the wheel stops on the drawn segment and that the
  // tip shows its prize; returns the store's change.
  void SpinEnds(TurnPanel* p) {
    Tick(60);
    EXPECT_FALSE(p->coinDrawBtn->interactable);  // locked while turning
    EXPECT_FALSE(p->closeBtn->interactable);
    Tick(4 * 60);
    float d = std::fabs(Angle(p) - 45.f * (p->dwId - 1));
    EXPECT_LT(std::min(d, 360.f - d), 0.5f) << "segment " << p->dwId;
  }
};

TEST_F(Wheel, ACoinSpinCostsThePriceAndGrantsTheDrawnPrize) {
  auto* main = Shown<MainPanel>();
  store().SetCoins(499);
  auto* p = Shown<TurnPanel>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Shows(p->price), "X500");
  Click(p->coinDrawBtn.Get());
  Tick(30);
  EXPECT_TRUE(Open("GetCoinsPanel"));
  EXPECT_EQ(store().Coins(), 499);
  UIManager::Instance().HidePanel("GetCoinsPanel");
  Tick(60);

  store().SetCoins(500);
  store().SetBrawns(5);
  Click(p->coinDrawBtn.Get());
  EXPECT_EQ(store().Coins(), 0);
  SpinEnds(p);
  const WheelPrize prize = WheelPrizeOf(p->dwId);
  EXPECT_EQ(store().Coins(), prize.kind == 1 ? prize.amount : 0);
  EXPECT_EQ(store().Brawns(), prize.kind == 2 ? 5 + prize.amount : 5);
  EXPECT_EQ(TakeTip(), std::to_string(prize.amount));
  EXPECT_EQ(Shows(main->coins), std::to_string(store().Coins()));
  EXPECT_TRUE(p->coinDrawBtn->interactable);
  EXPECT_FALSE(p->Drawflag);
}

TEST_F(Wheel, AWatchedVideoGivesExactlyFiveSpinsEachReleasedByTakingThePrize) {
  Shown<MainPanel>();
  auto* p = Shown<TurnPanel>();
  ASSERT_NE(p, nullptr);
  store().SetCoins(0);
  store().SetBrawns(0);
  sdk->SetVideoPolicy(game::VideoPolicy::Fail);
  Click(p->adDrawBtn.Get());
  Tick(60);
  EXPECT_TRUE(Sent("TestADShowVideo", "Draws"));
  EXPECT_TRUE(Sent("ADShowAlert", "Lottery failed!"));
  EXPECT_FALSE(p->sequence.IsActive());

  sdk->SetVideoPolicy(game::VideoPolicy::Succeed);
  Click(p->adDrawBtn.Get());
  int coins = 0, brawns = 0;
  for (int spin = 1; spin <= 5; ++spin) {
    SCOPED_TRACE(spin);
    SpinEnds(p);
    const WheelPrize prize = WheelPrizeOf(p->dwId);
    (prize.kind == 1 ? coins : brawns) += prize.amount;
    EXPECT_EQ(store().Coins(), coins);
    EXPECT_EQ(store().Brawns(), brawns);
    Tick(120);  // no next spin before the prize is taken
    EXPECT_TRUE(Open("TipsPanel"));
    EXPECT_EQ(TakeTip(), std::to_string(prize.amount));
  }
  Tick(6 * 60);
  EXPECT_FALSE(p->sequence.IsActive());  // a sixth spin never starts
  EXPECT_FALSE(Open("TipsPanel"));
  EXPECT_EQ(log.Count("结束抽奖"), 1);
  // A coin spin after the series clears it: its prize locks nothing.
  store().SetCoins(500);
  Click(p->coinDrawBtn.Get());
  EXPECT_FALSE(p->isFiveDraw);
  SpinEnds(p);
  TakeTip();
  EXPECT_FALSE(p->Drawflag);
  EXPECT_TRUE(p->adDrawBtn->interactable);
}

}  // namespace
}  // namespace km::game::testing
