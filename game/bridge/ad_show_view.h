#pragma once
// The ad view's own controls and the icon ad's holder, both switched by the channel
// configuration the SDK reports.
//
// AdShowView sits on the full native-ad view's card: its privacy-policy, more-games and
// logout buttons and the contact e-mail line appear only on channels that ask for them.
// AdShowNotBtnView is the holder of the icon ad (on the main menu): when it starts it asks
// the SDK for the icon ad, which the icon view then shows where the record places it.
#include "engine/assets/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/bridge/channel.h"

namespace km::game {

class AdShowView : public Component {
 public:
  KM_COMPONENT(AdShowView)
  // The camera an SDK may draw the icon into; on the desktop the icon view draws in the UI
  // canvas, so the layouts leave it empty and nothing reads it.
  Ref<Camera> iconCamera;
  Ref<Button> policyButton;
  Ref<Button> moreButton;
  Ref<Button> resButton;  // logout
  Ref<Text> emailText;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;  // binds the three buttons
  void OnStart() override;   // asks for the configuration

  void OnClickPolicyButton();
  void OnClickMoreButton();
  void OnClickResButton();
  // The switches and the mail line of a configuration (the answer to "onChannelInfo").
  void Apply(const ChannelObj& record);
};

class AdShowNotBtnView : public Component {
 public:
  KM_COMPONENT(AdShowNotBtnView)
  Ref<Camera> iconCamera;  // as AdShowView's

  void VisitFields(FieldVisitor& v) override;
  // Sends "showIconNavtive" with "0_100".
  void OnStart() override;
  static constexpr const char* kIconRequest = "0_100";
};

}  // namespace km::game
