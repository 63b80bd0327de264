// The garage and the three shops in the menu scene with the shipped layouts, the desktop SDK
// stand-in answering the videos: what a player sees on the cards, the stand and the rider,
// and what the store keeps.
#include <string>

#include "engine/core/clock.h"
#include "engine/host/activity.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/bridge/client_ide_message.h"
#include "game/bridge/desktop_sdk.h"
#include "game/flow/menu_scene.h"
#include "game/panels/garage_panel.h"
#include "game/panels/main_panel.h"
#include "game/panels/shop_panel.h"
#include "game/panels/skin_shop_panel.h"
#include "game/panels/unlock_skin_shop_panel.h"
#include "game/panels/wear_equip.h"
#include "game/ui/language_manager.h"
#include "game/ui/safe_area.h"
#include "tests/game/menu_world.h"

namespace km::game::testing {
namespace {

// The menu scene with the operate-event handler made from the shipped template.
class Shops : public MenuWorld {
 protected:
  // InitFirstRun takes a stored 1 as a first run already done and then grants nothing. It is
  // written here, ahead of the scene load in SetUp.
  Shops() : MenuWorld(/*stubOperateHandler=*/false) { Prefs::SetInt("FirstTestValue", 1); }
  void SetUp() override {
    MenuWorld::SetUp();
    engine.LoadScene("MenuScene");
    // LoadScene only asks for the scene. Applying the request here makes the menu exist before the
    // ticks that let it settle.
    engine.ApplyPendingSceneLoad();
    Tick(30);
  }
  // The path starts at the panel's own entity. A wrong path is reported as a failure and gives
  // null; an entity without a Button gives null with no report.
  Button* ButtonAt(BasePanel& p, const std::string& path) {
    Entity* e = p.entity().Find(path);
    EXPECT_NE(e, nullptr) << path;
    return e ? e->GetComponent<Button>() : nullptr;
  }
  // An entity that does not exist counts as off, and so does one whose parent is switched off.
  bool On(const char* path) {
    Entity* e = engine.Find(path);
    return e && e->ActiveInHierarchy();
  }
  // A wearable of the showroom's rider, on the bone that carries it.
  bool Worn(const char* wear) {
    // The search goes to any depth below the rider, because the wearables hang on bones and not
    // directly under it.
    Entity* rider = engine.Find("Showcase/Turntable/Rider");
    Entity* e = rider ? rider->FindDeep(wear) : nullptr;
    return e && e->ActiveInHierarchy();
  }
  static bool Shows(const Ref<Button>& b) { return b && b->entity().ActiveInHierarchy(); }
  // Which of the four bikes of the stand is shown, -1 when none or several.
  int BikeOnStand() {
    // Remembers the last bike found and counts them all: with bikes 1 and 2 both on, the count is
    // 2 and the answer -1, so a stand that forgot to hide the old bike is caught.
    int shown = -1, count = 0;
    for (int i = 0; i < 4; ++i)
      if (On(("Showcase/Turntable/Bike" + std::to_string(i)).c_str())) shown = i, ++count;
    return count == 1 ? shown : -1;
  }
};

TEST_F(Shops, TheGarageFlipsThroughTheBikesOnTheStandAndBuysAndUsesThemInTheStore) {
  auto* garage = Shown<GaragePanel>();
  ASSERT_NE(garage, nullptr);
  // The first start on a fresh store: bike 0 given and in use, the others for sale.
  EXPECT_EQ(Prefs::GetInt("RunItemBike0"), 2);
  // The default of -1 tells a stored bike 0 from a key that was never written. In the RunItemBike
  // keys 0 means for sale, 1 owned and 2 in use.
  EXPECT_EQ(Prefs::GetInt("CurrentBikeNum", -1), 0);
  EXPECT_EQ(BikeOnStand(), 0);
  EXPECT_TRUE(garage->usedBtn->entity().ActiveInHierarchy());
  EXPECT_FALSE(Shows(garage->buyBtn));

  Click(garage->prevBtn.Get());
  EXPECT_EQ(BikeOnStand(), 3) << "back from the first bike: the last";
  EXPECT_EQ(garage->price->GetText(), "X3000");
  // Two steps forward from bike 3 wrap through bike 0 to bike 1.
  Click(garage->nextBtn.Get());
  Click(garage->nextBtn.Get());
  EXPECT_EQ(BikeOnStand(), 1);
  EXPECT_EQ(garage->price->GetText(), "X800");
  EXPECT_TRUE(garage->priceObj->ActiveInHierarchy());

  // One coin short of the price of 800, to hold the limit from below; exactly 800 further down is
  // enough and leaves 0.
  store().SetCoins(799);
  Click(garage->buyBtn.Get());
  Tick(30);
  EXPECT_TRUE(Open("GetCoinsPanel")) << "too few coins: the coin offer";
  EXPECT_EQ(store().Coins(), 799);
  EXPECT_EQ(Prefs::GetInt("RunItemBike1"), 0);
  UIManager::Instance().HidePanel("GetCoinsPanel");
  Tick(40);

  store().SetCoins(800);
  Click(garage->buyBtn.Get());
  EXPECT_EQ(store().Coins(), 0);
  EXPECT_EQ(garage->coins->GetText(), "0");
  EXPECT_EQ(Prefs::GetInt("RunItemBike1"), 1);
  // Buying only makes the bike owned. It comes into use by a second click, which also turns the
  // bike used before from 2 back to 1.
  EXPECT_TRUE(Shows(garage->useBtn));
  EXPECT_FALSE(garage->priceObj->ActiveInHierarchy());

  Click(garage->useBtn.Get());
  EXPECT_EQ(Prefs::GetInt("CurrentBikeNum"), 1);
  EXPECT_EQ(Prefs::GetInt("RunItemBike1"), 2);
  EXPECT_EQ(Prefs::GetInt("RunItemBike0"), 1) << "the bike used before is owned again";
  EXPECT_TRUE(garage->usedBtn->entity().ActiveInHierarchy());
  // Flipping only changes what is on view. Bike 1 stays in use, which is why the stand must return
  // to it when the garage closes.
  Click(garage->prevBtn.Get());
  EXPECT_EQ(BikeOnStand(), 0);
  EXPECT_TRUE(Shows(garage->useBtn)) << "bike 0 on screen: owned, no longer in use";

  // Back to the menu: the stand shows the bike that is ridden.
  Click(garage->backBtn.Get());
  Tick(40);
  EXPECT_FALSE(Open("GaragePanel"));
  EXPECT_TRUE(Open("MainPanel"));
  EXPECT_EQ(BikeOnStand(), 1);
}

// Coins won by the coin video from inside a shop show in that shop and in the garage at once.
TEST_F(Shops, CoinsFromTheCoinVideoShowInTheOpenShopAndTheGarage) {
  sdk->SetVideoPolicy(game::VideoPolicy::Succeed);
  auto* garage = Shown<GaragePanel>();
  // The garage is left open under the shop, so both labels exist when the coins arrive and must
  // change without being opened again.
  auto* shop = Shown<SkinShopPanel>();
  ASSERT_NE(garage, nullptr);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->coins->GetText(), "0");
  Click(shop->getCoinsBtn.Get());
  Tick(60);
  ASSERT_TRUE(Open("GetCoinsPanel"));
  Click(ButtonAt(*UIManager::Instance().Find("GetCoinsPanel"), "Form/Card/VideoBtn"));
  Tick(60);
  EXPECT_EQ(store().Coins(), 5000);
  EXPECT_EQ(shop->coins->GetText(), "5000");
  EXPECT_EQ(garage->coins->GetText(), "5000");
}

TEST_F(Shops, TheBikeShopAndTheGarageShareOneStoredState) {
  store().SetCoins(1600);
  auto* shop = Shown<SkinShopPanel>();
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(shop->skinItems.size(), 4u);
  EXPECT_TRUE(Shows(shop->skinItems[0]->UsedBtn));
  // The balance of 1600 is exactly the price of bike 2, so the purchase leaves 0.
  Click(shop->skinItems[2]->buyBtn.Get());
  EXPECT_EQ(store().Coins(), 0);
  EXPECT_EQ(shop->coins->GetText(), "0");
  auto* main = UIManager::Instance().GetPanel<MainPanel>();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->coins->GetText(), "0") << "the menu's coins follow a purchase";
  Click(shop->skinItems[2]->UseBtn.Get());
  EXPECT_TRUE(Shows(shop->skinItems[2]->UsedBtn));
  EXPECT_TRUE(Shows(shop->skinItems[0]->UseBtn));
  EXPECT_EQ(Prefs::GetInt("CurrentBikeNum"), 2);
  Click(shop->closeBtn.Get());
  Tick(40);
  EXPECT_EQ(BikeOnStand(), 2);

  auto* garage = Shown<GaragePanel>();
  ASSERT_NE(garage, nullptr);
  // The garage opens on bike 0 even though bike 2 is in use, so two steps forward are needed to
  // reach the bike bought in the shop.
  EXPECT_TRUE(Shows(garage->useBtn)) << "bike 0: owned";
  Click(garage->nextBtn.Get());
  Click(garage->nextBtn.Get());
  EXPECT_TRUE(garage->usedBtn->entity().ActiveInHierarchy()) << "bike 2: in use, bought in the shop";
}

// The unlock-skin shop through the video offer: a watched video unlocks the card chosen, a
// skipped one only reports; using an unlocked skin paints the rider's helmet on the stand.
TEST_F(Shops, AHelmetColourIsUnlockedOnlyByAWatchedVideoAndPaintsTheRider) {
  // The skipped video has to come first: it leaves card 1 locked for the second pass, while a
  // watched one unlocks it for good.
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "skipped");
    sdk->SetVideoPolicy(watched ? game::VideoPolicy::Succeed : game::VideoPolicy::Fail);
    host::HostBridge::Of(engine).ClearSent();
    auto* shop = Shown<UnlockSkinShopPanel>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(Prefs::GetInt("WendralItemSkin0"), 2);
    EXPECT_EQ(Prefs::GetInt("CurrentWendralSkinNum", -1), 0);
    Click(shop->skinItems[1]->unlockBtn.Get());
    Tick(60);
    ASSERT_TRUE(Open("UnlockPanel"));
    auto* offer = UIManager::Instance().Find("UnlockPanel");
    EXPECT_EQ(offer->entity().Find("Form/Card/Reward/Amount")->GetComponent<Text>()->GetText(),
              LanguageManager::mLanguage == Language::English ? "Unlock a new skin" : "解锁新皮肤");
    Click(ButtonAt(*offer, "Form/Card/VideoBtn"));
    // The request goes out with the click itself; the reward or the alert follows during the ticks
    // below.
    EXPECT_TRUE(Sent("TestADShowVideo", "unlockSkin"));
    Tick(60);
    EXPECT_TRUE(Sent("ADShowAlert", watched ? "Congratulations on successfully obtaining a new skin!"
                                            : "Failed to claim skin!"));
    EXPECT_EQ(Prefs::GetInt("WendralItemSkin1"), watched ? 1 : 0);
    EXPECT_EQ(Shows(shop->skinItems[1]->unlockedBtn), watched);
    // A watched video closes the offer, while a skipped one leaves it open, so it is closed by
    // hand before the next pass.
    EXPECT_EQ(Open("UnlockPanel"), !watched);
    UIManager::Instance().HidePanel("UnlockPanel");
    Tick(40);
  }
  auto* shop = UIManager::Instance().GetPanel<UnlockSkinShopPanel>();
  // On an unlocked card this button puts the skin in use: skin 1 becomes the current one and skin
  // 0 drops from 2 to 1, owned.
  Click(shop->skinItems[1]->unlockedBtn.Get());
  EXPECT_EQ(Prefs::GetInt("CurrentWendralSkinNum"), 1);
  EXPECT_EQ(Prefs::GetInt("WendralItemSkin0"), 1);
  EXPECT_TRUE(shop->skinItems[1]->usedMark->ActiveInHierarchy());
  auto* rider = engine.Find("Showcase/Turntable/Rider")->GetComponent<RiderSkin>();
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->helmet[0]->color, rider->helmetColors[1]);
  // The level offer is itself again afterwards.
  auto* level = UIManager::Instance().ShowPanel("UnlockPanel");
  Tick(30);
  // Skins and levels share this one panel, so the text set for a skin must not remain when it is
  // next shown for a level.
  EXPECT_NE(level->entity().Find("Form/Card/Reward/Amount")->GetComponent<Text>()->GetText(),
            "Unlock a new skin");
}

TEST_F(Shops, TheCharacterShopSellsSuitsAndWearablesThatTheRiderWears) {
  auto* shop = Shown<ShopPanel>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Prefs::GetInt("CurrentSkinNum", -1), 0);
  // The key must not exist at all, since a stored 0 would mean that the first wearable is worn.
  EXPECT_FALSE(Prefs::HasKey("CurrentWearNum")) << "no free wearable";
  for (const char* w : {"Crest", "Backpack", "Scarf", "Pads"})
    EXPECT_FALSE(Worn(w)) << w;
  EXPECT_TRUE(shop->RoleForm->ActiveInHierarchy());
  EXPECT_FALSE(shop->WearForm->ActiveInHierarchy());
  Click(shop->WearBtn.Get());
  EXPECT_FALSE(shop->RoleForm->ActiveInHierarchy());
  EXPECT_TRUE(shop->WearForm->ActiveInHierarchy());

  // The card's place is also its number in the store: the third card is the scarf, kept as
  // RunItemWear2 and CurrentWearNum 2.
  SkinItem& scarf = *shop->wearItems[2];
  store().SetCoins(scarf.price);
  Click(scarf.buyBtn.Get());
  EXPECT_EQ(store().Coins(), 0);
  EXPECT_EQ(Prefs::GetInt("RunItemWear2"), 1);
  Click(scarf.UseBtn.Get());
  EXPECT_EQ(Prefs::GetInt("CurrentWearNum"), 2);
  EXPECT_TRUE(Worn("Scarf"));
  EXPECT_FALSE(Worn("Crest"));

  store().SetCoins(10);
  Click(shop->wearItems[0]->buyBtn.Get());
  Tick(30);
  EXPECT_TRUE(Open("GetCoinsPanel"));
  EXPECT_EQ(store().Coins(), 10);
  UIManager::Instance().HidePanel("GetCoinsPanel");
  Tick(40);

  // The suit cards can be clicked only while their own form is on, and the wearables' form has
  // been showing until now.
  Click(shop->RoleBtn.Get());
  SkinItem& navy = *shop->skinItems[1];
  store().SetCoins(navy.price);
  Click(navy.buyBtn.Get());
  Click(navy.UseBtn.Get());
  EXPECT_EQ(Prefs::GetInt("CurrentSkinNum"), 1);
  EXPECT_TRUE(Shows(shop->skinItems[0]->UseBtn));
  auto* rider = engine.Find("Showcase/Turntable/Rider")->GetComponent<RiderSkin>();
  EXPECT_EQ(rider->suit[0]->color, rider->suitColors[1]);
}

}  // namespace
}  // namespace km::game::testing

namespace km::game::testing {
namespace {

// The ride's rider wears what the shops stored: the wearable in use and the suit's and the
// helmet's colours; with no wearable stored, none.
TEST_F(RideTest, TheRiderOfTheRideWearsTheStoredLooks) {
  // The order is that of the stored number, so 1 is the backpack and 3 the pads.
  const char* kWears[] = {"Crest", "Backpack", "Scarf", "Pads"};
  for (int wear : {-1, 1, 3}) {
    SCOPED_TRACE(wear);
    // Clears the wearable of the case before; for -1 nothing is then written, which is how a
    // player without one looks in the store.
    Prefs::DeleteAll();
    if (wear >= 0) Prefs::SetInt("CurrentWearNum", wear);
    Prefs::SetInt("CurrentSkinNum", 3);
    Prefs::SetInt("CurrentWendralSkinNum", 2);
    // The looks are stored before the load and the level is loaded anew in each case, so the rider
    // starts out with them.
    Load("Level1");
    for (int i = 0; i < 4; ++i) {
      Entity* e = engine.Find("Motorcycle/Chassis/Rider")->FindDeep(kWears[i]);
      ASSERT_NE(e, nullptr) << kWears[i];
      // For -1 no index matches, so all four must be hidden. The check above makes sure each
      // exists, so an absent one cannot pass as hidden.
      EXPECT_EQ(e->ActiveInHierarchy(), i == wear) << kWears[i];
    }
    auto* look = engine.Find("Motorcycle/Chassis/Rider")->GetComponent<RiderSkin>();
    ASSERT_NE(look, nullptr);
    // Suit 3 and helmet 2 are different numbers on purpose of the check: swapping the two keys
    // would pick the wrong entry.
    EXPECT_EQ(look->suit[0]->color, look->suitColors[3]);
    EXPECT_EQ(look->helmet[0]->color, look->helmetColors[2]);
  }
}

}  // namespace
}  // namespace km::game::testing
