#pragma once
// The skins unlocked by a rewarded video (the rider's helmet colours): each card an unlock
// button (locked) or a use / in-use control (unlocked). Unlocking opens the video offer; a
// watched video unlocks the card chosen.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class UnlockSkinItem : public Component {
 public:
  KM_COMPONENT(UnlockSkinItem)
  int id = 0;
  int state = 0;
  Ref<Button> unlockBtn;
  Ref<Button> unlockedBtn;  // an unlocked skin: tapping it puts it in use
  Ref<Entity> usedMark;     // the skin in use (ours: the card tells it from the others)

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  // 0 shows the unlock button; 1 the unlocked button; 2 the in-use mark; other values change
  // nothing.
  void UpdateState(int s);

 private:
  bool bound_ = false;
};

class UnlockSkinShopPanel : public BasePanel {
 public:
  KM_PANEL(UnlockSkinShopPanel)
  Ref<Button> CloseBtn;
  std::vector<Ref<UnlockSkinItem>> skinItems;  // index = id
  std::string SaveSkinName = "WendralItemSkin";
  std::string SaveCurrentSkinName = "CurrentWendralSkinNum";
  int tempId = 0;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  void UnLock(int id);
  void UnLockSkin();
  void Use(int id);
  void RefItem();
};

}  // namespace km::game
