#pragma once
// The level select of level mode: one page of level buttons at a time, arrows flipping
// through the pages in a ring, locked levels shown with their lock and refused, and a button
// that unlocks every level after a rewarded video. Entering a level costs one energy unit.
#include <functional>
#include <vector>

#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class LevelPanel : public BasePanel {
 public:
  KM_PANEL(LevelPanel)
  // One button object per level in level order (index 0 is level 1), across all pages;
  // each has its lock mark as its second child.
  std::vector<Ref<Entity>> levelButtons;
  std::vector<Ref<Entity>> pages;
  Ref<Button> CloseBtn;
  // Bound here rather than in the layout: the arrows and the unlock-all button.
  Ref<Button> prevBtn;
  Ref<Button> nextBtn;
  Ref<Button> unlockAllBtn;
  int pageIndex = 0;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  // A click on the button of level `levelID` (1-based).
  void GetClickLevelID(int levelID);
  void LockLevels();
  // Opens the first `Levels` buttons; the others keep their lock.
  void SetUnLockingStatus();
  // Unlocks every level after a rewarded video.
  void UnLocked();
  void PagePrev();
  void PageNext();

 private:
  void ShowPage();
};

}  // namespace km::game
