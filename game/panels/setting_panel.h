#pragma once
// The settings dialog: close, exit (through the exit dialog or straight to the SDK's quit,
// as the channel allows), logout, the support mail line, and the music and sound buttons
// (bound to the audio manager's volumes in the layout), which oppo channels hide.
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/bridge/channel.h"
#include "game/ui/base_panel.h"

namespace km::game {

class SettingPanel : public BasePanel {
 public:
  KM_PANEL(SettingPanel)
  Ref<Button> closeBtn;
  Ref<Button> musicOpenBtn;
  Ref<Button> musicCloseBtn;
  Ref<Button> soundOpenBtn;
  Ref<Button> soundCloseBtn;
  Ref<Button> exitBtn;
  Ref<Button> logoutBtn;
  Ref<Text> email;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  // The channel record's switches applied to the dialog.
  void ApplyChannel(const ChannelObj& record);
  // "客服邮箱:" + mail in Chinese, "Email:" + mail otherwise.
  static std::string MailLine(const std::string& mail);
  // The channels that hide the four sound buttons: oppo, oppo_rpk, oppo_o_rpk.
  static bool HidesSoundButtons(Channel channel);
};

}  // namespace km::game
