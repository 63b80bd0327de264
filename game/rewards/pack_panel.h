#pragma once
// The newcomer gift pack of the main menu: one rewarded video gives 2000 coins and 20 energy
// units at once (past the refill cap), and the claim button is gone for good. And the odds
// of the lucky wheel, an information dialog that only closes.
#include <functional>

#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class PackPanel : public BasePanel {
 public:
  KM_PANEL(PackPanel)
  Ref<Button> closeBtn;
  Ref<Button> getPackBtn;  // shown only while the pack is unclaimed
  AssetPath itemSprite;    // the pack's picture in the reward tip

  static constexpr int kPackCoins = 2000;
  static constexpr int kPackBrawns = 20;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  void GetPackReward();
  void GetAllReward() { GrantPack(itemSprite); }
  // The grant itself, also when the panel closed while the video played.
  static void GrantPack(const AssetPath& picture);

 private:
  void ShowClaimButton();
};

class ProbabilityPanel : public BasePanel {
 public:
  KM_PANEL(ProbabilityPanel)
  Ref<Button> closeBtn;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;
};

}  // namespace km::game
