// The gun shop over the on-foot scene: its stored keys, the guns' texts in both languages,
// the bars, and buying with enough and with too few coins.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/locale/current_language.h"
#include "game/panels/gun_shop_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/msg_panel.h"
#include "tests/game/flow/flow_fixture.h"

namespace km::game {
namespace {

// Opens the gun shop in the on-foot scene and checks it against the two places its state is kept:
// the coins in the brawn manager and a stored key per gun, such as QuorrelGun1. Tests set the
// coins or the language first, open the shop with Show or the G key, and choose a gun by id or
// with the next button. They then compare the texts, bars and buy button with the stored state.
// Frames are played after opening, choosing and hiding, since these play out over time.
class GunShop : public testing::FlowTest {
 protected:
  void SetUp() override {
    // Stored before the scene loads, so that code reading it while the scene starts already finds
    // 1.
    Prefs::SetInt("FirstTestValue", 1);
    engine.Service<InputService>().Attach(engine);
    Load("OnFootScene");
    Frames(10);
  }
  GunShopPanel* Show() {
    auto* shop = UIManager::Instance().ShowPanel<GunShopPanel>();
    EXPECT_NE(shop, nullptr);
    Frames(90);  // opened, the bars filled
    return shop;
  }
  InputService& Keys() { return engine.Service<InputService>(); }
  // False both for a panel the manager doesn't know and for one that is known but hidden.
  bool Open(const char* key) {
    BasePanel* p = UIManager::Instance().Find(key);
    return p && p->entity().ActiveInHierarchy();
  }
};

TEST_F(GunShop, TheFirstGunIsThePlayersFromTheFirstShow) {
  // Makes sure the key is not there beforehand, so the 1 read below can only have been written by
  // showing the shop.
  ASSERT_FALSE(Prefs::HasKey("QuorrelGun0"));
  GunShopPanel* shop = Show();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Prefs::GetInt("QuorrelGun0", 0), 1);
  EXPECT_EQ(shop->selectGunId, 0);
  // ChooseText picks by the current language, so the check holds in either one.
  EXPECT_EQ(shop->GunPrice->text, ChooseText("已拥有", "Owned"));
  EXPECT_FALSE(shop->buyBtn->entity().ActiveInHierarchy());
  EXPECT_EQ(shop->coins->text, std::to_string(BrawnManager::Instance().Coins()));
  // Only the chosen gun's picture shows.
  for (auto& g : shop->gunsItems) EXPECT_EQ(g->entity().ActiveInHierarchy(), g->id == 0) << g->id;
}

TEST_F(GunShop, NamesPricesAndBarsInBothLanguages) {
  struct Case {
    Language language;
    const char* name;
    const char* price;
  } cases[] = {{Language::English, "Rifle", "1200 Coins"}, {Language::Chinese, "步枪", "1200 金币"}};
  for (const Case& c : cases) {
    // Set before Show, and the shop is hidden at the end of the pass, so each language gets an
    // opening of its own.
    SetCurrentLanguage(c.language);
    GunShopPanel* shop = Show();
    ASSERT_NE(shop, nullptr);
    shop->GetGun(1);
    Frames(120);
    EXPECT_EQ(shop->GunName->text, c.name);
    EXPECT_EQ(shop->GunPrice->text, c.price);
    EXPECT_TRUE(shop->buyBtn->entity().ActiveInHierarchy());
    GunsItem* rifle = shop->Gun(1);
    struct Bar {
      Image* bar;
      float value;
    } bars[] = {{shop->damageBar.Get(), rifle->Damage},         {shop->accuracyBar.Get(), rifle->Accuracy},
                {shop->fireRateBar.Get(), rifle->FireRate},     {shop->portablityBar.Get(), rifle->Portablity},
                {shop->bulletsBar.Get(), rifle->Bullets}};
    // The tolerance lets a bar end about a hundredth away from the gun's value: for 0.6, anything
    // from 0.59 to 0.61 passes.
    for (const Bar& b : bars) EXPECT_NEAR(b.bar->fillAmount, b.value, 0.0101f);
    UIManager::Instance().HidePanel<GunShopPanel>();
    Frames(60);
  }
}

TEST_F(GunShop, BarsFillFromEmpty) {
  GunShopPanel* shop = Show();
  shop->GetGun(3);  // the sniper: damage 1
  // Read with no frame in between, so GetGun itself must empty the bar that Show had filled for
  // the first gun.
  EXPECT_EQ(shop->damageBar->fillAmount, 0);
  Frames(30);
  float half = shop->damageBar->fillAmount;
  // The wide bounds show that the bar is on its way, neither jumping to 1 nor standing still,
  // without fixing its speed. After 120 frames in total it must be full.
  EXPECT_GT(half, 0.2f);
  EXPECT_LT(half, 0.9f);
  Frames(90);
  EXPECT_NEAR(shop->damageBar->fillAmount, 1, 1e-4f);
}

TEST_F(GunShop, TooFewCoinsOpenTheCoinOfferAndSpendNothing) {
  BrawnManager::Instance().SetCoins(1000);
  GunShopPanel* shop = Show();
  Click(shop->nextBtn.Get());  // the rifle, 1200
  // The rest of the test depends on the rifle being chosen: its 1200 is more than the 1000 coins,
  // while another gun's price might not be.
  ASSERT_EQ(shop->selectGunId, 1);
  Click(shop->buyBtn.Get());
  Frames(30);
  EXPECT_TRUE(Open("GetCoinsPanel"));
  EXPECT_EQ(BrawnManager::Instance().Coins(), 1000);
  EXPECT_FALSE(Prefs::HasKey("QuorrelGun1"));
}

TEST_F(GunShop, BuyingKeepsTheGunAndTakesItsPrice) {
  BrawnManager::Instance().SetCoins(2000);
  GunShopPanel* shop = Show();
  Click(shop->nextBtn.Get());
  Click(shop->buyBtn.Get());
  Frames(30);
  // 2000 less the rifle's 1200.
  EXPECT_EQ(BrawnManager::Instance().Coins(), 800);
  EXPECT_EQ(Prefs::GetInt("QuorrelGun1", 0), 1);
  EXPECT_EQ(shop->coins->text, "800");
  EXPECT_EQ(shop->GunPrice->text, ChooseText("已拥有", "Owned"));
  EXPECT_FALSE(shop->buyBtn->entity().ActiveInHierarchy());
  // Stops the test if the message is not open, because the panel is followed through its pointer
  // next.
  ASSERT_TRUE(Open("MsgPanel"));
  auto* msg = UIManager::Instance().GetPanel<MsgPanel>();
  EXPECT_EQ(msg->message->text, ChooseText("购买商品成功!", "Buy item successful!"));
  // Asked again (a second tap that beat the button's going): nothing more is spent.
  shop->BuyGun(1);
  EXPECT_EQ(BrawnManager::Instance().Coins(), 800);
  // Kept: a new shop shows it owned.
  UIManager::Instance().HidePanel<MsgPanel>();
  UIManager::Instance().HidePanel<GunShopPanel>();
  Frames(60);
  shop = Show();
  // The shop opens on gun 0 in the first test, so the rifle is chosen again before its price line
  // is read.
  shop->GetGun(1);
  EXPECT_EQ(shop->GunPrice->text, ChooseText("已拥有", "Owned"));
}

TEST_F(GunShop, CloseAndTheKeyOpenIt) {
  // The press gets a frame of its own before the release is queued, so the two don't arrive
  // together.
  Keys().QueueKey(Key::G, true);
  Frame();
  Keys().QueueKey(Key::G, false);
  Frames(60);
  ASSERT_TRUE(Open("GunShopPanel"));
  Click(UIManager::Instance().GetPanel<GunShopPanel>()->closeBtn.Get());
  Frames(60);
  EXPECT_FALSE(Open("GunShopPanel"));
}

}  // namespace
}  // namespace km::game
