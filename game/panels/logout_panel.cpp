/*
 * Asks the player to confirm leaving the game: the no button hides the panel, and the yes button
 * goes through LogoutGame to the ad bridge.
 */
#include "game/panels/logout_panel.h"

#include "game/bridge/ad_show.h"
#include "game/panels/ride_actions.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(LogoutPanel);

void LogoutPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("noBtn", noBtn);
  v.Field("yesBtn", yesBtn);
}

bool LogoutPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(noBtn), "noBtn") && ok;
  ok = Require(bool(yesBtn), "yesBtn") && ok;
  return ok;
}

void LogoutPanel::Init() {
  BindWithSound(noBtn.Get(), [] { UIManager::Instance().HidePanel<LogoutPanel>(); });
  BindWithSound(yesBtn.Get(), [this] { LogoutGame(); });
}

void LogoutPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdCom();
}

void LogoutPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

// Only passes the request on; the panel is not hidden here, so it stays up unless the bridge ends
// the game.
void LogoutPanel::LogoutGame() { AdShow::AdLogout(); }

}  // namespace km::game
