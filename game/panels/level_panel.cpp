/*
 * Opens as many level buttons as BrawnManager counts and starts a ride from a click when the level
 * is open and energy is left. Init locks all the buttons before it opens some, because
 * SetUnLockingStatus never locks one again. The unlock-all button works through a video whose
 * answer may come late, so its callback holds no pointer to the panel and looks it up by name.
 * Paging is separate from this: it only switches which page is visible.
 */
#include "game/panels/level_panel.h"

#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/energy_refill.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(LevelPanel);

void LevelPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("levelButtons", levelButtons);
  v.Field("pages", pages);
  v.Field("CloseBtn", CloseBtn);
  v.Field("prevBtn", prevBtn);
  v.Field("nextBtn", nextBtn);
  v.Field("unlockAllBtn", unlockAllBtn);
}

bool LevelPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  // The arrows and the unlock-all button are not required here; Init binds them only where the
  // layout has them.
  ok = Require(bool(CloseBtn), "CloseBtn") && ok;
  ok = Require(!levelButtons.empty(), "levelButtons") && ok;
  ok = Require(!pages.empty(), "pages") && ok;
  for (size_t i = 0; i < levelButtons.size(); ++i) {
    Entity* e = levelButtons[i].Get();
    // The code needs the button and its lock mark (child 1) of every level.
    if (!e || !e->GetComponent<Button>() || !e->Child(1))
      ok = Require(false, ("levelButtons[" + std::to_string(i) + "] with a Button and a lock "
                           "mark as its second child").c_str()) && ok;
  }
  for (size_t i = 0; i < pages.size(); ++i)
    if (!pages[i]) ok = Require(false, ("pages[" + std::to_string(i) + "]").c_str()) && ok;
  return ok;
}

void LevelPanel::Init() {
  if (Button* b = CloseBtn.Get())
    b->onClick.AddListener([] { UIManager::Instance().HidePanel<LevelPanel>(); });
  // Each handler keeps its own level number, the index plus 1, so button 0 enters level 1.
  for (size_t i = 0; i < levelButtons.size(); ++i)
    if (Entity* e = levelButtons[i].Get())
      if (Button* b = e->GetComponent<Button>())
        b->onClick.AddListener([this, id = int(i) + 1] { GetClickLevelID(id); });
  if (Button* b = prevBtn.Get()) b->onClick.AddListener([this] { PagePrev(); });
  if (Button* b = nextBtn.Get()) b->onClick.AddListener([this] { PageNext(); });
  if (Button* b = unlockAllBtn.Get()) b->onClick.AddListener([this] { UnLocked(); });
  LockLevels();
  SetUnLockingStatus();
  pageIndex = 0;
}

void LevelPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdLevelChoose();
}

void LevelPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

// With Levels() at 5, ids 1 to 5 pass the first check and 6 is dropped without a message. Too
// little energy opens the energy offer, which is also handed to EnterRide for the same need.
void LevelPanel::GetClickLevelID(int levelID) {
  BrawnManager& store = BrawnManager::Instance();
  // The buttons of locked levels are not interactable; this guards any other caller.
  if (levelID < 1 || levelID > store.Levels() || levelID > BrawnManager::MaxLevel) return;
  if (store.Brawns() < 1) {
    ShowEnergyOffer();
    return;
  }
  const int before = store.tempLevelId;
  // Set before EnterRide so that the choice is already in place when the ride is entered.
  store.tempLevelId = levelID;
  if (!EnterRide(store, ShowEnergyOffer)) {
    store.tempLevelId = before;  // no ride starts: the choice stays as it was
    return;
  }
  // Reached only when the ride was entered, so a refused click makes no button sound here.
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
}

void LevelPanel::LockLevels() {
  for (auto& ref : levelButtons) {
    Entity* e = ref.Get();
    if (!e) continue;
    if (Button* b = e->GetComponent<Button>()) b->interactable = false;
    // Child indices start at 0, so Child(1) is the second child, the lock mark that CheckLayout
    // asks for.
    if (Entity* lock = e->Child(1)) lock->SetActive(true);
  }
}

void LevelPanel::SetUnLockingStatus() {
  BrawnManager& store = BrawnManager::Instance();
  // Stops at the smaller of the two counts: with 10 buttons, Levels() at 3 opens indices 0 to 2,
  // and at 12 it opens all 10.
  for (size_t i = 0; int(i) < store.Levels() && i < levelButtons.size(); ++i) {
    Entity* e = levelButtons[i].Get();
    if (!e) continue;
    if (Button* b = e->GetComponent<Button>()) b->interactable = true;
    if (Entity* lock = e->Child(1)) lock->SetActive(false);
  }
}

void LevelPanel::UnLocked() {
  ClientIdeSystem::Control("ADShowVideo", "Levels", true, BoolCallback([](bool ok) {
                             if (ok) {
                               // Has to come before the buttons are refreshed, since
                               // SetUnLockingStatus reads the level count from the store.
                               BrawnManager::Instance().ToMaxLevel();
                               // The panel may have closed meanwhile; the unlock stands.
                               if (auto* p = UIManager::Instance().Find("LevelPanel"))
                                 static_cast<LevelPanel*>(p)->SetUnLockingStatus();
                               AdShow::AdAlert("恭喜成功解锁全部关卡!",
                                               "Congratulations on successfully unlocking all levels!");
                             } else {
                               AdShow::AdAlert("解锁关卡失败!", "Unlock level failed!");
                             }
                           }));
}

void LevelPanel::PageNext() {
  if (pages.empty()) return;
  // The pages form a ring: with 3 pages, next from index 2 gives 0.
  pageIndex = pageIndex + 1 >= int(pages.size()) ? 0 : pageIndex + 1;
  ShowPage();
}

void LevelPanel::PagePrev() {
  if (pages.empty()) return;
  // The same ring backwards: with 3 pages, previous from index 0 gives 2.
  pageIndex = pageIndex - 1 < 0 ? int(pages.size()) - 1 : pageIndex - 1;
  ShowPage();
}

void LevelPanel::ShowPage() {
  // Exactly one index matches, so the page shown before is switched off in the same pass.
  for (size_t i = 0; i < pages.size(); ++i)
    if (Entity* e = pages[i].Get()) e->SetActive(int(i) == pageIndex);
  AdShow::AdCom();
}

}  // namespace km::game
