#pragma once
// Small components whose object is shown or hidden by the channel configuration the SDK
// reports; each asks for it ("onChannelInfo") when it starts. They have no fields: the
// object they sit on is what they switch.
//
// - AdShowIcon: the icon ad (on the icon view), shown only where the channel's showAdIcon
//   is set. Every AdShowIcon object of the loaded scenes follows the answer.
// - AdShowSideBar: the side-bar button of the main menu, shown only with showSideCard.
// - AdShowTurn: the lucky-wheel entry, hidden on the oppo channels (oppo, oppo_rpk,
//   oppo_o_rpk), shown on every other.
// - AdShowDesktop: the desktop-shortcut button. It asks the SDK whether a shortcut exists
//   ("onHasShortcutInstalled") and hides itself when one does; a press asks the SDK to
//   install one, and the button goes once it is installed.
#include "engine/assets/registry.h"
#include "game/bridge/channel.h"

namespace km::game {

class AdShowIcon : public Component {
 public:
  KM_COMPONENT(AdShowIcon)
  void OnStart() override;
  static bool ShownOn(const ChannelObj& record) { return record.showAdIcon(); }
};

class AdShowSideBar : public Component {
 public:
  KM_COMPONENT(AdShowSideBar)
  void OnStart() override;
  static bool ShownOn(const ChannelObj& record) { return record.showSideCard(); }
};

class AdShowTurn : public Component {
 public:
  KM_COMPONENT(AdShowTurn)
  void OnStart() override;
  static bool ShownOn(const ChannelObj& record);
};

class AdShowDesktop : public Component {
 public:
  KM_COMPONENT(AdShowDesktop)
  void OnStart() override;
  // The answer to "onHasShortcutInstalled": hidden when a shortcut exists.
  void OnShortcutAnswer(bool installed);
  // The button's press: the install request; a success hides the button.
  void Install();
};

}  // namespace km::game
