/*
 * Gives the video offers their shared behaviour: binding the two buttons, asking for the video and
 * acting on the answer. A derived panel supplies Watch, which the video button calls, while
 * WatchForReward also serves panels outside this class.
 */
#include "game/panels/video_offer.h"

#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/ride_actions.h"
#include "game/ui/ui_manager.h"

namespace km::game {

void BindOfferButtons(const char* panel, Button* closeBtn, Button* videoBtn,
                      std::function<void()> action) {
  // The lambda keeps the bare pointer, not the text, so the name must live as long as the button
  // does.
  BindWithSound(closeBtn, [panel] { UIManager::Instance().HidePanel(panel); });
  BindWithSound(videoBtn, std::move(action));
}

void WatchForReward(VideoOffer offer) {
  const std::string tag = offer.tag;
  // The answer may come after this function returns, so the callback holds its own copy of the
  // offer. Its text fields are still plain pointers and need strings that last, such as literals.
  ClientIdeSystem::Control("ADShowVideo", tag, true, BoolCallback([offer](bool ok) {
                             if (!ok) {
                               AdShow::AdAlert(offer.failureZh, offer.failureEn);
                               return;
                             }
                             // An offer may have no grant, and calling an empty std::function
                             // would throw.
                             if (offer.grant) offer.grant();
                             UIManager::Instance().HidePanel(offer.panel);
                             AdShow::AdAlert(offer.successZh, offer.successEn);
                           }));
}

void VideoOfferPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("noBtn", noBtn);
  v.Field("freeBtn", freeBtn);
}

bool VideoOfferPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(noBtn), "noBtn") && ok;
  return Require(bool(freeBtn), "freeBtn") && ok;
}

void VideoOfferPanel::Init() {
  BindOfferButtons(TypeName(), noBtn.Get(), freeBtn.Get(), [this] { Watch(); });
}

void VideoOfferPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdCom();
}

void VideoOfferPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

}  // namespace km::game
