#include "game/panels/lost_panel.h"

#include "engine/ui/ui_rect.h"

#include "engine/core/engine.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(LostPanel);

void LostPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("nextBtn", nextBtn);
  v.Field("restartBtn", restartBtn);
  v.Field("homeBtn", homeBtn);
  v.Field("adIcon", adIcon);
}

bool LostPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(nextBtn), "nextBtn") && ok;
  ok = Require(bool(restartBtn), "restartBtn") && ok;
  ok = Require(bool(homeBtn), "homeBtn") && ok;
  ok = Require(bool(adIcon), "adIcon") && ok;
  return ok;
}

void LostPanel::Init() {
  BindWithSound(nextBtn.Get(), [this] { Next(); });
  BindWithSound(restartBtn.Get(), [this] { Restart(); });
  BindWithSound(homeBtn.Get(), [this] { GoHome(); });
  if (BrawnManager::Instance().tempModeId == 0 && nextBtn) {
    // Free ride has no next level: the card gives up the button's row (its title and
    // message keep to the top, the other buttons to the bottom), so no gap stands there.
    UiRect* next = nextBtn->entity().GetComponent<UiRect>();
    UiRect* low = restartBtn ? restartBtn->entity().GetComponent<UiRect>() : nullptr;
    if (UiRect* form = formTransForm.Get(); form && next && low)
      form->SetHeight(form->Size().y - (next->anchoredPosition.y - low->anchoredPosition.y));
    nextBtn->entity().SetActive(false);
  }
}

void LostPanel::ShowPanel() {
  BasePanel::ShowPanel();
  BrawnManager& store = BrawnManager::Instance();
  // The mark promises a video, so it goes whenever Next would not ask for one: also after
  // the last level, where Next goes round to the first.
  if (store.Levels() >= NextLevelId(store.tempLevelId) && adIcon) adIcon->entity().SetActive(false);
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Lost");
  AdShow::AdLost();
  ClientIdeSystem::Control("onReqOperate", 4);
}

void LostPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdInGame();
}

void LostPanel::Next() {
  Time::SetTimeScale(1);
  BrawnManager& store = BrawnManager::Instance();
  // The advance stays whatever follows: a refused video leaves the next level chosen.
  store.tempLevelId = NextLevelId(store.tempLevelId);
  if (store.Levels() < store.tempLevelId) {
    ClientIdeSystem::Control("ADShowVideo", "Next", true, [](bool ok) {
      BrawnManager& s = BrawnManager::Instance();
      if (ok) {
        if (s.tempLevelId >= s.Levels()) s.NextLevel();
        Engine::Current().LoadScene("LoadScene");
      } else {
        AdShow::AdAlert("进入下一关失败!", "Failed to next level!");
      }
    });
  } else if (EnterRideFromPanel()) {
    AdShow::AdInGame();
  }
  AdShow::AdInGame();
}

void LostPanel::Restart() { RestartRideFromPanel(); }

void LostPanel::GoHome() { GoHomeFromPanel(); }

}  // namespace km::game
