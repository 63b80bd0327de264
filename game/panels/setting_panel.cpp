/*
 * Fits the settings dialog to the channel it runs on and binds its close, exit and logout buttons.
 * Init requests the channel record, and ApplyChannel uses the answer to show or hide the logout
 * button, the mail line and the sound switches. Opening and closing each call their own ad
 * placement.
 */
#include "game/panels/setting_panel.h"

#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/exit_panel.h"
#include "game/panels/logout_panel.h"
#include "game/panels/ride_actions.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(SettingPanel);

void SettingPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("closeBtn", closeBtn);
  v.Field("musicOpenBtn", musicOpenBtn);
  v.Field("musicCloseBtn", musicCloseBtn);
  v.Field("soundOpenBtn", soundOpenBtn);
  v.Field("soundCloseBtn", soundCloseBtn);
  v.Field("exitBtn", exitBtn);
  v.Field("logoutBtn", logoutBtn);
  v.Field("email", email);
}

bool SettingPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  ok = Require(bool(musicOpenBtn), "musicOpenBtn") && ok;
  ok = Require(bool(musicCloseBtn), "musicCloseBtn") && ok;
  ok = Require(bool(soundOpenBtn), "soundOpenBtn") && ok;
  ok = Require(bool(soundCloseBtn), "soundCloseBtn") && ok;
  ok = Require(bool(exitBtn), "exitBtn") && ok;
  ok = Require(bool(logoutBtn), "logoutBtn") && ok;
  ok = Require(bool(email), "email") && ok;
  return ok;
}

// AdFanYi receives the Chinese and the English line with the mail already joined to both.
std::string SettingPanel::MailLine(const std::string& mail) {
  return AdShow::AdFanYi("客服邮箱:" + mail, "Email:" + mail);
}

bool SettingPanel::HidesSoundButtons(Channel channel) {
  return channel == Channel::oppo || channel == Channel::oppo_rpk ||
         channel == Channel::oppo_o_rpk;
}

// The fields are used without null tests, so the button and text references that CheckLayout
// requires must be bound before a record arrives.
void SettingPanel::ApplyChannel(const ChannelObj& record) {
  logoutBtn->entity().SetActive(record.showLogout());
  email->entity().SetActive(record.showMail());
  email->SetText(MailLine(record.mail()));
  // This only ever hides: on other channels the four switches keep the state they already have.
  if (HidesSoundButtons(record.initChannel()))
    for (Button* b : {musicOpenBtn.Get(), musicCloseBtn.Get(), soundOpenBtn.Get(),
                      soundCloseBtn.Get()})
      b->entity().SetActive(false);
}

void SettingPanel::Init() {
  // Held by the callback in place of `this`, so a late answer cannot reach a destroyed panel.
  Ref<SettingPanel> self(this);
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ChannelCallback([self](const ChannelObj& r) {
                             if (SettingPanel* p = self.Get(); p && !p->IsDestroyed())
                               p->ApplyChannel(r);
                           }));
  BindWithSound(closeBtn.Get(), [] { UIManager::Instance().HidePanel<SettingPanel>(); });
  BindWithSound(exitBtn.Get(), [] {
    // Without an exit panel the click does nothing but play its sound.
    if (ExitPanel* exit = UIManager::Instance().GetPanel<ExitPanel>()) exit->ShowPanel();
  });
  BindWithSound(logoutBtn.Get(), [] { UIManager::Instance().ShowPanel<LogoutPanel>(); });
}

void SettingPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdCom();
}

void SettingPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  // The same placement the home screen requests when it is shown.
  AdShow::AdHome();
}

}  // namespace km::game
