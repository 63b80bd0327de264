/*
 * Connects the ad view's buttons to AdShow and shows or hides them by the channel configuration.
 * OnCreate binds the clicks, OnStart asks for the configuration, and Apply switches the controls
 * when the answer comes. The icon holder just sends its request on start.
 */
#include "game/bridge/ad_show_view.h"

#include "engine/core/entity.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(AdShowView);
KM_REGISTER_COMPONENT(AdShowNotBtnView);

void AdShowView::VisitFields(FieldVisitor& v) {
  v.Field("iconCamera", iconCamera);
  v.Field("policyButton", policyButton);
  v.Field("moreButton", moreButton);
  v.Field("resButton", resButton);
  v.Field("emailText", emailText);
}

// The listeners hold a Ref instead of `this` and check it on each press, so a click after the view
// is destroyed does nothing. Buttons the layout leaves empty are skipped.
void AdShowView::OnCreate() {
  Ref<AdShowView> self(this);
  auto bind = [self](Button* b, void (AdShowView::*action)()) {
    if (!b) return;
    b->onClick.AddListener([self, action] {
      if (AdShowView* v = self.Get(); v && !v->IsDestroyed()) (v->*action)();
    });
  };
  bind(policyButton.Get(), &AdShowView::OnClickPolicyButton);
  bind(moreButton.Get(), &AdShowView::OnClickMoreButton);
  bind(resButton.Get(), &AdShowView::OnClickResButton);
}

// The answer may find the view gone, hence the same check before Apply.
void AdShowView::OnStart() {
  Ref<AdShowView> self(this);
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ChannelCallback([self](const ChannelObj& r) {
                             if (AdShowView* v = self.Get(); v && !v->IsDestroyed()) v->Apply(r);
                           }));
}

// Each control is optional. The mail text is set even when its line is hidden, so its content
// matches the record either way.
void AdShowView::Apply(const ChannelObj& record) {
  if (Button* b = policyButton.Get()) b->entity().SetActive(record.ysclBtn());
  if (Button* b = moreButton.Get()) b->entity().SetActive(record.moreGames());
  if (Button* b = resButton.Get()) b->entity().SetActive(record.showLogout());
  if (Text* t = emailText.Get()) {
    t->entity().SetActive(record.showMail());
    t->SetText(AdShow::AdFanYi("客服邮箱:", "Email:") + record.mail());
  }
}

void AdShowView::OnClickPolicyButton() { AdShow::AdYscl(); }
void AdShowView::OnClickMoreButton() { AdShow::AdMore(); }
// The logout button hands over to the SDK, as the logout dialog's yes does.
void AdShowView::OnClickResButton() { AdShow::AdLogout(); }

void AdShowNotBtnView::VisitFields(FieldVisitor& v) { v.Field("iconCamera", iconCamera); }

void AdShowNotBtnView::OnStart() {
  ClientIdeSystem::Control(ClientIde::iconNative, std::string(kIconRequest));
}

}  // namespace km::game
