#pragma once
// The home screen of the menu scene: coins, energy as current/maximum with the countdown to
// the next unit, a background picture the publisher may supply, and the buttons that start
// a free ride, open the level select and every other menu panel. While it is active it runs
// the energy refill step every frame. Panels that change coins or energy call ChangeCoins
// and ChangeBrawn so that it stays current.
#include <functional>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/bridge/channel.h"
#include "game/ui/base_panel.h"

namespace km::game {

class MainPanel : public BasePanel {
 public:
  KM_PANEL(MainPanel)
  Ref<Text> coins;
  Ref<Text> brawns;
  Ref<Text> brawnsTime;
  Ref<Button> playOneBtn;   // free ride
  Ref<Button> playTwoBtn;   // level mode: the level select
  Ref<Button> privacyBtn;
  Ref<Button> moveBtn;      // more games
  Ref<Button> settingBtn;
  Ref<Button> coinsBtn;     // coins by video
  Ref<Button> brawnBtn;     // energy by video
  Ref<Button> signBtn;
  Ref<Button> shopBtn;
  Ref<Button> turnBtn;      // lucky wheel
  Ref<Button> packBtn;      // gift pack
  Ref<Button> garageBtn;    // the garage
  Ref<Button> skinsBtn;     // skins unlocked by a video
  Ref<Button> roleBtn;      // the character shop
  Ref<Button> girdBtn;      // the nine-grid lottery
  Ref<Button> sideBarBtn;   // the side-bar invitation; optional (its object follows showSideCard)
  Ref<Image> bgImg;
  double timeSpan = 0;  // seconds since the refill stamp, as of the last refill step
  std::vector<Ref<Entity>> sceneEntrance;  // switched by the channel's entrance flags

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  // No fade or pop: the home screen is simply there, its background fading in.
  void ShowPanel() override;
  // Off at once; the base closing still ends with the callback.
  void HidePanel(std::function<void()> cellBack) override;
  void OnUpdate() override { GetBrawn(); }

  void ChangeCoins();
  void ChangeBrawn();
  // The refill step of this frame.
  void GetBrawn();

  // The runtime picture name the publisher's background is drawn under.
  static constexpr const char* kBackgroundImage = "Runtime/MainPanel/Background";

 private:
  void ApplyButtons(const ChannelObj& record);
  void ApplyEntrances(const ChannelObj& record);
  void AskEntrances();
  // The background's alpha to 1 over 1 s (out-circ, game time): the picture, or black.
  void FadeInBackground();
  void PlayFreeRide();
};

// Shows the panel of `key` the way a menu button does: through the panel manager, which logs
// a layout that does not exist yet. False when it could not be shown.
bool ShowMenuPanel(const char* key);

}  // namespace km::game
