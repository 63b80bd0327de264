// The nine-grid lottery from the main menu: two free draws on a fresh install, then videos
// only; every draw opens a box still closed, its prize reaching the store and the tip;
// opened boxes kept across panels; damaged box records repaired.
#include "game/rewards/gird_panel.h"

#include <set>

#include "engine/store/prefs.h"
#include "tests/game/rewards/reward_fixture.h"

namespace km::game::testing {
namespace {

// Reads a box's state from two sides, the stored "GirdBox" records and the panel's own pictures,
// so a draw that updates just one of them fails a check.
class Grid : public RewardWorld {
 protected:
  // Returns null after a failed expectation instead of asserting, since gtest's ASSERT macros need
  // a void function; callers assert on the pointer before using it.
  GirdPanel* OpenGrid() {
    auto* p = Shown<GirdPanel>();
    EXPECT_NE(p, nullptr);
    return p;
  }
  void CloseGrid() {
    UIManager::Instance().HidePanel<GirdPanel>();
    Tick(90);
  }
  // Counts a box as open only when its record is exactly 1, so a missing record or a damaged one
  // such as 9 reads as closed.
  static std::set<int> OpenInStore() {
    std::set<int> open;
    for (int id = 0; id < kGirdBoxes; ++id)
      if (Prefs::GetInt("GirdBox" + std::to_string(id)) == 1) open.insert(id);
    return open;
  }
  // What the player sees of box `id`: the cover gone and the prize picture grown.
  static bool ShownOpen(GirdPanel* p, int id) {
    // The limits 0.99 and 0.01 allow for rounding at the ends of the growth. A picture caught
    // halfway, at 0.5 say, is neither ShownOpen nor ShownClosed, so ticking too little before a
    // check fails it.
    Entity& picture = p->imgs[id]->entity();
    return !p->Items[id]->box->ActiveSelf() && picture.transform().LocalScale().x > 0.99f;
  }
  static bool ShownClosed(GirdPanel* p, int id) {
    return p->Items[id]->box->ActiveInHierarchy() && p->imgs[id]->entity().transform().LocalScale().x < 0.01f;
  }
  // An unset reference counts as not visible.
  bool Visible(const Ref<Button>& b) { return b && b->entity().ActiveInHierarchy(); }
  // One draw's effect: exactly one more box open, shown open, its prize in store and tip.
  int ExpectOneBoxOpened(GirdPanel* p, const std::set<int>& before, int& coins, int& brawns) {
    Tick(70);  // the cover bursts, the picture grows for 1 s
    // `before` has to be read ahead of the click, because the opened box is found as the
    // difference between the two sets.
    std::set<int> after = OpenInStore();
    EXPECT_EQ(after.size(), before.size() + 1);
    int opened = -1;
    for (int id : after)
      if (!before.count(id)) opened = id;
    // Reached only when the size check above has already failed; -1 must not go on to index the
    // panel's pictures.
    if (opened < 0) return -1;
    EXPECT_TRUE(ShownOpen(p, opened)) << opened;
    // The caller's running totals grow by this prize, so the store is checked against the sum of
    // all draws so far. Box 7 is {2, 4}: brawns rises by 4, coins stays, and the tip reads "4"
    // beside the energy icon.
    const GirdPrize prize = GirdPrizeOf(opened);
    (prize.kind == 2 ? brawns : coins) += prize.amount;
    EXPECT_EQ(store().Coins(), coins);
    EXPECT_EQ(store().Brawns(), brawns);
    EXPECT_EQ(TipIcon(), prize.kind == 2 ? "Pictures/energy" : "Pictures/coin") << "box " << opened;
    EXPECT_EQ(TakeTip(), std::to_string(prize.amount)) << "box " << opened;
    return opened;
  }
};

TEST(GridRules, PrizesKindsAndIconsFollowTheBoxTable) {
  // Indexed by box id, as {kind, amount}: kind 1 pays coins, kind 2 energy.
  const GirdPrize table[] = {{1, 100}, {2, 1}, {1, 200}, {2, 2}, {1, 300}, {2, 3}, {1, 400}, {2, 4}, {1, 2000}};
  for (int id = 0; id < kGirdBoxes; ++id) {
    EXPECT_EQ(GirdPrizeOf(id).kind, table[id].kind) << id;
    EXPECT_EQ(GirdPrizeOf(id).amount, table[id].amount) << id;
    EXPECT_EQ(GirdPanel::GetDrawType(id), table[id].kind) << id;
  }
  // Ids outside 0 to 8 fall back to kind 1, the coin kind.
  for (int outside : {-1, 9, 100}) EXPECT_EQ(GirdPanel::GetDrawType(outside), 1) << outside;
  Random random(5);
  // With no box left to draw the answer is -1, which is no box id.
  EXPECT_EQ(DrawGirdBox({}, random), -1);
  // The result must be an id from the list and not a position in it: positions would be 0 and 1,
  // which fail here.
  for (int i = 0; i < 200; ++i) {
    int d = DrawGirdBox({2, 7}, random);
    EXPECT_TRUE(d == 2 || d == 7) << d;
  }
}

TEST_F(Grid, AFreshGridGivesTwoFreeDrawsThenVideosUntilAllNineAreOpenEachOnce) {
  auto* main = Shown<MainPanel>();
  // Both balances start at zero to match the running totals below, which also start at zero.
  store().SetCoins(0);
  store().SetBrawns(0);
  Click(main->girdBtn.Get());
  Tick(60);
  ASSERT_TRUE(Open("GirdPanel")) << "the main menu's nine-grid entrance";
  auto* p = UIManager::Instance().GetPanel<GirdPanel>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Visible(p->freeBtn));
  EXPECT_FALSE(Visible(p->openBtn));
  for (int id = 0; id < kGirdBoxes; ++id) EXPECT_TRUE(ShownClosed(p, id)) << id;
  // Box 8 hides 2000 coins under the coin icon, box 7 four energy under the energy icon.
  EXPECT_EQ(p->imgs[8]->reward->sprite.path, "Pictures/coin");
  EXPECT_EQ(p->imgs[7]->reward->sprite.path, "Pictures/energy");

  int coins = 0, brawns = 0;
  std::vector<int> order;
  for (int free = 1; free <= 2; ++free) {
    SCOPED_TRACE(free);
    std::set<int> before = OpenInStore();
    Click(p->freeBtn.Get());
    order.push_back(ExpectOneBoxOpened(p, before, coins, brawns));
  }
  EXPECT_NE(order[0], order[1]);
  EXPECT_FALSE(Visible(p->freeBtn)) << "two free draws used";
  EXPECT_TRUE(Visible(p->openBtn));
  EXPECT_EQ(p->drawCount, 2);

  // The failed video comes before the successful ones, while seven boxes are still closed, so an
  // unchanged count of 2 shows that the failure itself opened nothing.
  sdk->SetVideoPolicy(game::VideoPolicy::Fail);
  Click(p->openBtn.Get());
  Tick(60);
  EXPECT_TRUE(Sent("TestADShowVideo", "GirdDraw"));
  EXPECT_TRUE(Sent("ADShowAlert", "Failed to draw lottery!"));
  EXPECT_EQ(OpenInStore().size(), 2u) << "a failed video opens nothing";
  EXPECT_FALSE(Open("TipsPanel"));

  sdk->SetVideoPolicy(game::VideoPolicy::Succeed);
  // Nine boxes less the two free draws leave seven for videos.
  for (int draw = 3; draw <= 9; ++draw) {
    SCOPED_TRACE(draw);
    std::set<int> before = OpenInStore();
    Click(p->openBtn.Get());
    Tick(30);  // the video's answer
    order.push_back(ExpectOneBoxOpened(p, before, coins, brawns));
  }
  EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 9u) << "no box opened twice";
  // Each box pays once, so the totals don't depend on the order drawn: 100 + 200 + 300 + 400 +
  // 2000 = 3000 coins and 1 + 2 + 3 + 4 = 10 energy.
  EXPECT_EQ(coins, 3000);
  EXPECT_EQ(brawns, 10);
  EXPECT_TRUE(p->dwIds.empty());
  // A video with every box open opens nothing; the free draw answers with the alert.
  Click(p->openBtn.Get());
  Tick(60);
  EXPECT_FALSE(Open("TipsPanel"));
  EXPECT_EQ(store().Coins(), 3000);
  // Called directly because the free button is hidden by now. drawCount counts free draws that
  // opened a box, so it stays at 2 through the seven video draws and this refused one.
  p->DrawBox();
  Tick(30);
  EXPECT_TRUE(Sent("ADShowAlert", "Congratulations on receiving all the Nine Palaces rewards!"));
  EXPECT_EQ(p->drawCount, 2);
  EXPECT_EQ(Shows(main->coins), "3000");

  // A new panel shows all nine open, and only the video button.
  CloseGrid();
  p = OpenGrid();
  ASSERT_NE(p, nullptr);
  for (int id = 0; id < kGirdBoxes; ++id) EXPECT_TRUE(ShownOpen(p, id)) << id;
  EXPECT_FALSE(Visible(p->freeBtn));
  EXPECT_TRUE(Visible(p->openBtn));
}

TEST_F(Grid, OpenedBoxesStayOpenAndDecideTheFreeDrawsOfTheNextPanel) {
  Shown<MainPanel>();
  // Written before the panel opens, since the panel takes its open boxes and its list of closed
  // ids, dwIds, from these records.
  Prefs::SetInt("GirdBox4", 1);  // one box opened in an earlier run
  auto* p = OpenGrid();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(ShownOpen(p, 4)) << "an open box shows its picture after the growth";
  EXPECT_TRUE(Visible(p->freeBtn)) << "one box opened before: the free draws again";
  EXPECT_EQ(p->dwIds.size(), 8u);
  // This test doesn't reset the balances, so the totals start from what the store holds.
  int coins = store().Coins(), brawns = store().Brawns();
  for (int free = 1; free <= 2; ++free) {
    std::set<int> before = OpenInStore();
    Click(p->freeBtn.Get());
    EXPECT_NE(ExpectOneBoxOpened(p, before, coins, brawns), 4);
  }
  EXPECT_TRUE(Visible(p->openBtn));
  CloseGrid();
  p = OpenGrid();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(Visible(p->freeBtn)) << "three boxes opened: videos only";
  EXPECT_TRUE(Visible(p->openBtn));
  // Nine boxes less the one from the earlier run and the two free draws leave six.
  EXPECT_EQ(p->dwIds.size(), 6u);
  for (int id : OpenInStore()) EXPECT_TRUE(ShownOpen(p, id)) << id;
}

TEST_F(Grid, AVideoWatchedAfterThePanelClosedStillOpensABox) {
  Shown<MainPanel>();
  auto* p = OpenGrid();
  ASSERT_NE(p, nullptr);
  // Hold leaves the video unanswered until AnswerHeldVideo, which lets the panel close in between.
  // From then on the checks use the store and the tip, not `p`.
  sdk->SetVideoPolicy(game::VideoPolicy::Hold);
  p->AdDrawBox();
  Tick();
  CloseGrid();
  ASSERT_FALSE(Open("GirdPanel"));
  ASSERT_TRUE(sdk->AnswerHeldVideo(true));
  Tick(30);
  EXPECT_EQ(OpenInStore().size(), 1u);
  EXPECT_TRUE(Open("TipsPanel"));
}

TEST_F(Grid, DamagedBoxRecordsAreRepairedAsClosedAndLogged) {
  Shown<MainPanel>();
  // Two kinds of damage, a whole number that is no state and a text where a number belongs, beside
  // one valid record that the repair must leave alone.
  Prefs::SetInt("GirdBox3", 9);
  Prefs::SetString("GirdBox5", "open");
  Prefs::SetInt("GirdBox0", 1);
  auto* p = OpenGrid();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"GirdBox3\" = 9 is no box state"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"GirdBox5\" is not a whole number"));
  // The default of -1 tells a record rewritten as 0 from one that was merely removed.
  EXPECT_EQ(Prefs::GetInt("GirdBox3", -1), 0);
  EXPECT_EQ(Prefs::GetInt("GirdBox5", -1), 0);
  EXPECT_TRUE(ShownClosed(p, 3));
  EXPECT_TRUE(ShownClosed(p, 5));
  EXPECT_TRUE(ShownOpen(p, 0)) << "the box the player did open stays open";
  // The repaired boxes 3 and 5 are back among those to draw, and only box 0 is left out.
  EXPECT_EQ(p->dwIds, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(Visible(p->freeBtn));
}

}  // namespace
}  // namespace km::game::testing
