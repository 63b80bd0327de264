// The lucky-bag events as the SDK offers them: the operate event answered to "onReqOperate"
// makes its event object, whose panel stops game time; the rain's bags fall on real time and
// enough taps ask for the video; the random props' bar fills with quick taps and decays
// with slow ones; a watched video grants the prize, a failed one nothing; every ending
// closes the panel, removes the event object and starts game time again.
#include <algorithm>

#include "engine/assets/resources.h"
#include "game/bridge/client_ide_system.h"
#include "game/rewards/fd_panel.h"
#include "game/rewards/fdy_panel.h"
#include "game/rewards/lucky_event.h"
#include "game/rewards/nexa_operate_function.h"
#include "tests/game/rewards/reward_fixture.h"

namespace km::game::testing {
namespace {

class LuckyEvents : public RewardWorld {
 protected:
  void SetUp() override {
    RewardWorld::SetUp();
    Entity* receiver = engine.Find("ClientIdeMessage", true);
    ASSERT_NE(receiver, nullptr);
    if (Entity* stub = receiver->Find("NexaOperate")) DestroyImmediate(stub);
    Entity* made = Resources::Instantiate("Templates/NexaOperate", receiver);
    ASSERT_NE(made, nullptr);
    handler = made->GetComponent<NexaOperateFunction>();
    ASSERT_NE(handler, nullptr);
  }
  // The SDK's answer to the win panel's chance ("onReqOperate" 3).
  void Offer(const char* type) {
    sdk->settings().operateProbability = 1;
    sdk->settings().operateEvent = type;
    ClientIdeSystem::Control("onReqOperate", 3);
    Tick(30);
  }
  double TimeScale() { return engine.time().timeScale; }
  Entity* EventObject(const char* tag) {
    Entity* e = engine.FindWithTag(tag);
    return e && !e->IsDestroyed() ? e : nullptr;
  }
  std::vector<Entity*> BagsOnScreen() {
    std::vector<Entity*> bags;
    for (const auto& child : UIManager::Instance().canvasTrans()->Children())
      if (child->Name() == "FDBtn" && !child->IsDestroyed()) {
        Vec2 at = child->GetComponent<UiRect>()->anchoredPosition;
        if (std::abs(at.x) < 800 && std::abs(at.y) < 420) bags.push_back(child.get());
      }
    return bags;
  }
  // Taps bags on screen until `n` taps are done.
  void TapBags(int n) {
    for (int tapped = 0, tries = 0; tapped < n && tries < 600; ++tries) {
      auto bags = BagsOnScreen();
      if (bags.empty()) {
        Tick();
        continue;
      }
      Click(bags.front()->GetComponent<Button>());
      ++tapped;
    }
  }
  NexaOperateFunction* handler = nullptr;
};

TEST_F(LuckyEvents, ARainOfferedAfterAWinStopsGameTimeAndEnoughTappedBagsWinAPrize) {
  Shown<MainPanel>();
  store().SetCoins(0);
  store().SetBrawns(0);
  Offer(NexaOperate::LBR);
  EXPECT_TRUE(log.Contains("接收到类型Lucky bag rain,请求显示"));
  ASSERT_TRUE(Open("FDYPanel"));
  auto* p = UIManager::Instance().GetPanel<FDYPanel>();
  ASSERT_NE(p, nullptr);
  Entity* event = EventObject(kRainEventTag);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->Parent(), &handler->entity()) << "made as the handler's child";
  EXPECT_EQ(TimeScale(), 0);
  EXPECT_GE(p->btnMax, 3);
  EXPECT_LE(p->btnMax, 7);
  EXPECT_TRUE(p->OpenForm->ActiveInHierarchy());
  EXPECT_FALSE(p->FDYForm->ActiveInHierarchy());
  // The bag of the opening card has grown in and rocks, though game time stands still.
  Tick(30);
  Entity* bag = p->fdItem->Child(0);
  EXPECT_NEAR(bag->transform().LocalScale().x, 1, 1e-3);
  Tick(10);
  EXPECT_GT(std::abs(bag->transform().LocalEulerAngles().z), 1);
  // The close button only after five seconds.
  Tick(60 * 4);
  EXPECT_LT(p->closeBtn->entity().transform().LocalScale().x, 0.01f);
  Tick(60 * 2 + 60);
  EXPECT_NEAR(p->closeBtn->entity().transform().LocalScale().x, 1, 1e-3);

  Click(p->openBtn.Get());
  EXPECT_FALSE(p->OpenForm->ActiveInHierarchy());
  EXPECT_TRUE(p->FDYForm->ActiveInHierarchy());
  Tick(90);
  EXPECT_GT(p->rainAnime->BagCount(), 2u) << "a bag every 0.4 s";
  EXPECT_EQ(Shows(p->rainAnime->timeText), "19");
  const int needed = p->btnMax;
  TapBags(needed);
  EXPECT_TRUE(log.Contains("福袋雨:" + std::to_string(needed)));
  EXPECT_TRUE(log.Contains(kEventVideoLog));
  EXPECT_TRUE(Sent("ADShowVideo", "Lucky bag rain"));
  Tick(90);
  EXPECT_TRUE(log.Contains("获得道具"));
  EXPECT_FALSE(Open("FDYPanel"));
  EXPECT_EQ(EventObject(kRainEventTag), nullptr) << "the event object goes with its panel";
  EXPECT_TRUE(BagsOnScreen().empty());
  EXPECT_EQ(TimeScale(), 1);
  ASSERT_TRUE(Open("TipsPanel"));
  const int coins = store().Coins(), brawns = store().Brawns();
  EXPECT_TRUE((coins > 0) != (brawns > 0)) << coins << " coins, " << brawns << " energy";
  EXPECT_TRUE(coins == 100 || coins == 200 || coins == 300 || (brawns >= 1 && brawns <= 3))
      << "a prize of the events' table";
  EXPECT_EQ(TipIcon(), coins > 0 ? "Pictures/coin" : "Pictures/energy");
  EXPECT_EQ(TakeTip(), std::to_string(coins > 0 ? coins : brawns));
}

TEST_F(LuckyEvents, TheRainEndsAtItsCountdownOrCloseButtonWithoutAVideo) {
  Shown<MainPanel>();
  Offer(NexaOperate::LBR);
  auto* p = UIManager::Instance().GetPanel<FDYPanel>();
  ASSERT_NE(p, nullptr);
  Click(p->formBtn.Get());  // a tap on the bag starts the rain too
  ASSERT_TRUE(p->FDYForm->ActiveInHierarchy());
  Tick(60 * 19 + 30);
  EXPECT_TRUE(Open("FDYPanel"));
  EXPECT_EQ(TimeScale(), 0);
  Tick(60);
  EXPECT_TRUE(log.Contains("红包雨结束"));
  Tick(60);
  EXPECT_FALSE(Open("FDYPanel"));
  EXPECT_FALSE(Sent("ADShowVideo", "Lucky bag rain"));
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_EQ(EventObject(kRainEventTag), nullptr);
  EXPECT_TRUE(BagsOnScreen().empty());

  // The next rain, closed by its button once it shows.
  Offer(NexaOperate::LBR);
  p = UIManager::Instance().GetPanel<FDYPanel>();
  ASSERT_NE(p, nullptr);
  Click(p->openBtn.Get());
  Tick(60 * 6);
  Click(p->closeBtn.Get());
  Tick(90);
  EXPECT_FALSE(Open("FDYPanel"));
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_TRUE(BagsOnScreen().empty());
  EXPECT_FALSE(Sent("ADShowVideo", "Lucky bag rain"));
}

TEST_F(LuckyEvents, PropsFillWithQuickTapsDecayWithSlowOnesAndAFailedVideoGrantsNothing) {
  Shown<MainPanel>();
  store().SetCoins(0);
  store().SetBrawns(0);
  Offer(NexaOperate::RP);
  EXPECT_TRUE(log.Contains("随机道具事件处理"));
  ASSERT_TRUE(Open("FDPanel"));
  auto* p = UIManager::Instance().GetPanel<FDPanel>();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(EventObject(kPropsEventTag), nullptr);
  EXPECT_EQ(TimeScale(), 0);
  // One variant shown, with its texts.
  int shown = 0;
  for (auto& v : p->FdTypeObj) shown += v->ActiveSelf();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(p->FdTypeObj[p->fdIndex]->ActiveSelf());
  EXPECT_EQ(Shows(p->fdContext), PropTextsOf(p->fdIndex).instruction);
  EXPECT_EQ(Shows(p->fdBtnText), "OPEN");

  p->btnMax = 3;
  for (int tap = 0; tap < 4; ++tap) {  // one tap each second and a half never fills it
    Click(p->openBtn.Get());
    EXPECT_LT(p->btnNum, 1.01f);
    Tick(88);
    EXPECT_LT(p->btnNum, 0.01f) << "the bar loses a tap a second";
    EXPECT_LT(p->fdSlider->Value(), 0.01f);
  }
  EXPECT_FALSE(Sent("ADShowVideo", "Random props"));
  Click(p->openBtn.Get());
  Click(p->openBtn.Get());
  EXPECT_NEAR(p->fdSlider->Value(), (p->btnNum) / 3, 1e-4);
  EXPECT_GT(p->fdSlider->Value(), 0.5f);
  sdk->SetVideoPolicy(game::VideoPolicy::Fail);
  // Quick taps fill it (a fourth when the decay took a tenth meanwhile).
  for (int tap = 0; tap < 2 && !Sent("ADShowVideo", "Random props"); ++tap) Click(p->openBtn.Get());
  EXPECT_TRUE(Sent("ADShowVideo", "Random props"));
  EXPECT_TRUE(log.Contains(kEventVideoLog));
  Tick(90);
  EXPECT_FALSE(Open("FDPanel"));
  EXPECT_FALSE(Open("TipsPanel"));
  EXPECT_FALSE(log.Contains("获得道具"));
  EXPECT_EQ(store().Coins(), 0);
  EXPECT_EQ(store().Brawns(), 0);
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_EQ(EventObject(kPropsEventTag), nullptr);
}

TEST_F(LuckyEvents, AWatchedPropsVideoGrantsAPrizeAndOnlyOneEventShowsAtATime) {
  Shown<MainPanel>();
  store().SetCoins(0);
  store().SetBrawns(0);
  Offer(NexaOperate::RP);
  auto* p = UIManager::Instance().GetPanel<FDPanel>();
  ASSERT_NE(p, nullptr);
  Offer(NexaOperate::LBR);  // a second event while the first is open
  EXPECT_FALSE(Open("FDYPanel"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "already on screen"));
  const int needed = p->btnMax;
  // Quick taps fill it: the bar loses a tenth of a tap each tenth of a second meanwhile,
  // so it may take one tap more than needed.
  int taps = 0;
  while (!Sent("ADShowVideo", "Random props") && taps < needed + 2) {
    Click(p->openBtn.Get());
    ++taps;
  }
  EXPECT_GE(taps, needed);
  EXPECT_TRUE(Sent("ADShowVideo", "Random props"));
  Tick(90);
  EXPECT_TRUE(log.Contains("获得道具"));
  EXPECT_EQ(TimeScale(), 1);
  ASSERT_TRUE(Open("TipsPanel"));
  const int coins = store().Coins(), brawns = store().Brawns();
  EXPECT_TRUE((coins > 0) != (brawns > 0));
  EXPECT_EQ(TipIcon(), coins > 0 ? "Pictures/coin" : "Pictures/energy");
  EXPECT_EQ(TakeTip(), std::to_string(coins > 0 ? coins : brawns));
}

TEST_F(LuckyEvents, AnEventAcceptedDuringARideStopsTheRideUntilItsPanelCloses) {
  sdk->settings().operateProbability = 1;
  sdk->settings().operateEvent = NexaOperate::RP;
  ASSERT_NE(Load("Level1"), nullptr);
  Commands().motorInput = 1;  // throttle held from the start
  Tick(60 + 30);              // the ride's chance ("onReqOperate" 2) a second in
  EXPECT_TRUE(Sent("onReqOperate", "2"));
  ASSERT_TRUE(Open("FDPanel"));
  EXPECT_EQ(TimeScale(), 0);
  const Vec3 stopped = bike->entity().transform().Position();
  Tick(60 * 2);
  EXPECT_LT(Distance(bike->entity().transform().Position(), stopped), 1e-4f) << "the ride stands still";
  // The close button only after five seconds; it ends the event and the ride goes on.
  auto* p = UIManager::Instance().GetPanel<FDPanel>();
  ASSERT_NE(p, nullptr);
  EXPECT_LT(p->closeBtn->entity().transform().LocalScale().x, 0.01f);
  Tick(60 * 4);
  Click(p->closeBtn.Get());
  Tick(60);
  EXPECT_FALSE(Open("FDPanel"));
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_EQ(EventObject(kPropsEventTag), nullptr);
  Tick(30);
  EXPECT_GT(Distance(bike->entity().transform().Position(), stopped), 0.1f) << "the ride runs again";
}

}  // namespace
}  // namespace km::game::testing
