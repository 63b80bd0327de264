/*
 * Asks the channel before the exit dialog opens: one callback shows an ad and the panel, the other
 * quits at once through ExitGame, as the yes button does.
 */
#include "game/panels/exit_panel.h"

#include "game/bridge/ad_show.h"
#include "game/panels/ride_actions.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(ExitPanel);

void ExitPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("noBtn", noBtn);
  v.Field("yesBtn", yesBtn);
}

bool ExitPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  // Require stands left of && so that every missing field is checked, not just the first.
  ok = Require(bool(noBtn), "noBtn") && ok;
  ok = Require(bool(yesBtn), "yesBtn") && ok;
  return ok;
}

void ExitPanel::Init() {
  BindWithSound(noBtn.Get(), [] { UIManager::Instance().HidePanel<ExitPanel>(); });
  BindWithSound(yesBtn.Get(), [this] { ExitGame(); });
}

void ExitPanel::ShowPanel() {
  // The callbacks may outlive the panel, so they hold a Ref and check it.
  Ref<ExitPanel> self(this);
  AdShow::AdQuitFrom(
      [self] {
        ExitPanel* p = self.Get();
        if (!p || p->IsDestroyed()) return;
        AdShow::AdCom();
        p->BasePanel::ShowPanel();
      },
      [self] {
        if (ExitPanel* p = self.Get(); p && !p->IsDestroyed()) p->ExitGame();
      });
}

void ExitPanel::ExitGame() {
  UIManager::Instance().HidePanel<ExitPanel>();
  AdShow::AdQuit();
}

}  // namespace km::game
