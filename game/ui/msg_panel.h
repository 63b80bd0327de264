#pragma once
// A plain message dialog with one button that closes it. The caller shows the panel, then
// sets its message.
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/base_panel.h"

namespace km::game {

class MsgPanel : public BasePanel {
 public:
  KM_PANEL(MsgPanel)
  Ref<Text> message;
  Ref<Button> okBtm;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;

  void SetMessage(const std::string& text) {
    if (Text* t = message.Get()) t->SetText(text);
  }
};

}  // namespace km::game
