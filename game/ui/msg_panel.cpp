/*
 * Extends BasePanel with a message and a closing button: both are required by the layout check,
 * the button is bound once in Init, and each showing also asks for the InGame placement.
 */
#include "game/ui/msg_panel.h"

#include "game/ui/ui_manager.h"
#include "game/ui/ui_sound.h"

namespace km::game {

void MsgPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("message", message);
  v.Field("okBtm", okBtm);
}

bool MsgPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(message), "message") && ok;
  ok = Require(bool(okBtm), "okBtm") && ok;
  return ok;
}

void MsgPanel::Init() {
  if (Button* b = okBtm.Get())
    b->onClick.AddListener([] {
      // Closing goes through the manager by type, so the lambda needs no pointer to this panel.
      UIManager::Instance().HidePanel<MsgPanel>();
      PlayButtonSound();
    });
}

void MsgPanel::ShowPanel() {
  BasePanel::ShowPanel();
  PanelPlacement(PanelAd::InGame);
}

KM_REGISTER_COMPONENT(MsgPanel);

}  // namespace km::game
