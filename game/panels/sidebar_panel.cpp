/*
 * Shows the side-bar invitation, whose two buttons each carry a pair of listeners: one bound with
 * the sound, then one that hides the panel. The order of binding sets the order on a click.
 */
#include "game/panels/sidebar_panel.h"

#include "game/bridge/ad_show.h"
#include "game/panels/ride_actions.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(SidebarPanel);

void SidebarPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("okBtm", okBtm);
  v.Field("closeBtn", closeBtn);
}

bool SidebarPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(okBtm), "okBtm") && ok;
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  return ok;
}

void SidebarPanel::Init() {
  // The sound comes between the SDK call and the closing, as the buttons are described.
  BindWithSound(okBtm.Get(), [] { AdShow::AdSideBar(); });
  if (okBtm) okBtm->onClick.AddListener([] { UIManager::Instance().HidePanel<SidebarPanel>(); });
  // The empty action leaves just the sound, so the close button sounds before it hides the panel,
  // like OK.
  BindWithSound(closeBtn.Get(), [] {});
  if (closeBtn)
    closeBtn->onClick.AddListener([] { UIManager::Instance().HidePanel<SidebarPanel>(); });
}

void SidebarPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdInGame();
}

}  // namespace km::game
