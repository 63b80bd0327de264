#pragma once
// The older level menu of the scene "LegacyMenu": a tap-to-play screen, a grid of 24 levels
// opened by its own completion keys, a settings page choosing tilt or button steering, a
// free-ride entry, and a four-page bike market paid in its own currency ("para"). Its
// screens are the states of the animator on `animobj`, driven by six boolean parameters.
//
// Its progress lives in its own keys of the store ("secilen", "ilkgiris", "tilt", "free",
// "para", "market2".."market4", "1".."23"), apart from the player's progress: nothing here
// reads or writes BrawnManager's coins, energy or levels.
#include <array>
#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/registry.h"
#include "engine/math/color.h"
#include "engine/ui/text.h"

namespace km::game {

class MenuControl : public Component {
 public:
  KM_COMPONENT(MenuControl)
  static constexpr int kLevels = 24;
  static constexpr int kPages = 4;
  // What the market pages cost; page 4 is labelled "$ 5000" but needs and takes 4500.
  static constexpr int kPrice[kPages + 1] = {0, 0, 500, 1500, 4500};
  // Seconds of the loading screen before the chosen scene loads.
  static constexpr double kLoadingSeconds = 4;

  Ref<Entity> animobj;
  std::vector<Ref<Entity>> level;  // at least 25; entries 1..24 are the level buttons
  Color yesil{0.235f, 0.784f, 0.353f, 1};   // an open level
  Color kirmizi{1.0f, 0.302f, 0.310f, 1};   // a locked level
  int donmekac = 1;
  std::string leveladiney;
  Ref<Entity> market, market1, market2, market3, market4;
  Ref<Entity> sec, al;
  int bikekac = 1;
  int para = 0;  // not used: the balance lives in the key "para"
  Ref<Text> genelpara;
  Ref<Text> bike2, bike3, bike4, bike1;
  // Shown on the settings page beside the steering in use (a tick each).
  Ref<Entity> tiltMark, buttonMark;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;

  // ---- the operations bound to the layout's buttons
  void kontrol();
  void donmekontrol();
  void TapToPlay_But();
  void LevelSec_But();
  void Settings_But();
  void tiltkontrol();
  void buttonkontrol();
  void levelgonder(const std::string& leveladi);
  void levelAc();
  void FreeModeButon();
  void backButton();
  void SkorTablosu();
  void marketIleri();
  void marketGeri();
  void MarketBuy();
  void MarketSec();
  void SetSelectText();
  // The market's close button: back to the menu with the market hidden.
  void CloseMarket();
  // Calls the operation named `name` (the buttons of the layout name theirs); false when no
  // operation has that name (logged).
  bool Call(const std::string& name);

  Animator* anim() const { return anim_.Get(); }
  // The page object of page p (1..4), or null.
  Entity* Page(int p) const;
  Text* PageLabel(int p) const;

 private:
  void SetParam(const char* name, bool value);
  bool Param(const char* name) const;
  void ShowSteeringChoice();
  void ShowBalance();
  Ref<Animator> anim_;
  int shownBalance_ = -1;  // the balance the label shows (the label is set on change)
  int loggedPage2_ = -1;   // what the page-2 ownership line last said
};

}  // namespace km::game
