#pragma once
// The main menu of a headless engine with the shipped layouts, the desktop SDK stand-in
// answering the bridge and a wall clock of the test's own: what the reward panels open over.
#include <string>

#include "game/panels/main_panel.h"
#include "game/ui/tips_panel.h"
#include "tests/game/menu_world.h"

namespace km::game::testing {

class RewardWorld : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    Prefs::SetInt("FirstTestValue", 1);
    BrawnManager::Instance().SetGetBrawnsTime(Clock::Now().Format());
  }
  Button* ButtonAt(BasePanel* p, const std::string& path) {
    Entity* e = p ? p->entity().Find(path) : nullptr;
    EXPECT_NE(e, nullptr) << path;
    return e ? e->GetComponent<Button>() : nullptr;
  }
  // Takes the open reward tip with its get button; returns what it showed.
  std::string TakeTip() {
    auto* tip = UIManager::Instance().GetPanel<TipsPanel>();
    if (!tip || !tip->entity().ActiveInHierarchy()) return "<no tip>";
    std::string shown = tip->countText->GetText();
    Click(tip->getBtn.Get());
    Tick(40);
    return shown;
  }
  // The picture of the open reward tip ("Pictures/coin", "Pictures/energy").
  static std::string TipIcon() {
    auto* tip = UIManager::Instance().Find("TipsPanel");
    auto* t = dynamic_cast<TipsPanel*>(tip);
    return t && t->image ? t->image->sprite.path : "<no tip>";
  }
};

}  // namespace km::game::testing
