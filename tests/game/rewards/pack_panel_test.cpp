// The newcomer gift pack (one watched video: 2000 coins and 20 energy, once) and the odds
// dialog of the wheel.
#include "game/rewards/pack_panel.h"

#include "tests/game/rewards/reward_fixture.h"

namespace km::game::testing {
namespace {

class GiftPack : public RewardWorld {};

TEST_F(GiftPack, OnlyAWatchedVideoGrantsThePackAndOnlyOnce) {
  auto* main = Shown<MainPanel>();
  store().SetCoins(300);
  store().SetBrawns(10);
  main->ChangeCoins();
  main->ChangeBrawn();
  auto* p = Shown<PackPanel>();
  ASSERT_NE(p, nullptr);
  Button* claim = ButtonAt(p, "Form/Card/GetPackBtn");
  EXPECT_TRUE(claim->entity().ActiveInHierarchy());

  sdk->SetVideoPolicy(game::VideoPolicy::Fail);
  Click(claim);
  Tick(60);
  EXPECT_TRUE(Sent("TestADShowVideo", "GetPackItem"));
  EXPECT_TRUE(Sent("ADShowAlert", "Failed to obtain Package!"));
  EXPECT_EQ(store().Coins(), 300);
  EXPECT_EQ(store().Brawns(), 10);
  EXPECT_FALSE(store().IsGetPack());
  EXPECT_TRUE(claim->entity().ActiveInHierarchy());

  sdk->SetVideoPolicy(game::VideoPolicy::Succeed);
  Click(claim);
  Tick(60);
  EXPECT_EQ(store().Coins(), 2300);
  EXPECT_EQ(store().Brawns(), 30);
  EXPECT_EQ(Prefs::GetInt("TestPackGetState"), 1);
  EXPECT_FALSE(claim->entity().ActiveInHierarchy());
  EXPECT_TRUE(Open("PackPanel"));  // stays open until closed
  EXPECT_EQ(TakeTip(), "新手礼包");
  EXPECT_EQ(Shows(main->coins), "2300");
  EXPECT_EQ(Shows(main->brawns), "30/10");
  EXPECT_FALSE(main->brawnsTime->entity().ActiveSelf());

  Click(p->closeBtn.Get());
  Tick(60);
  EXPECT_FALSE(Open("PackPanel"));
  p = Shown<PackPanel>();
  EXPECT_FALSE(p->getPackBtn->entity().ActiveSelf());
  // A late second answer (two presses before the first video ended) grants nothing more.
  p->GetAllReward();
  EXPECT_EQ(store().Coins(), 2300);
  EXPECT_EQ(store().Brawns(), 30);
}

TEST_F(GiftPack, TheOddsDialogShowsTheWheelsPrizesAndCloses) {
  auto* p = Shown<ProbabilityPanel>();
  ASSERT_NE(p, nullptr);
  // The odds as drawn: the first seven segments one in seven each, the eighth never.
  for (int n = 1; n <= 8; ++n) {
    Entity* odds = p->entity().Find("Form/Card/Prize" + std::to_string(n) + "/Odds");
    ASSERT_NE(odds, nullptr) << n;
    EXPECT_EQ(odds->GetComponent<Text>()->GetText(), n == 8 ? "0%" : "14.3%") << n;
  }
  Click(p->closeBtn.Get());
  Tick(60);
  EXPECT_FALSE(Open("ProbabilityPanel"));
}

}  // namespace
}  // namespace km::game::testing
