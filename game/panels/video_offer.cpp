#include "game/panels/video_offer.h"

#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/ride_actions.h"
#include "game/ui/ui_manager.h"

namespace km::game {

void BindOfferButtons(const char* panel, Button* closeBtn, Button* videoBtn,
                      std::function<void()> action) {
  BindWithSound(closeBtn, [panel] { UIManager::Instance().HidePanel(panel); });
  BindWithSound(videoBtn, std::move(action));
}

void WatchForReward(VideoOffer offer) {
  const std::string tag = offer.tag;
  ClientIdeSystem::Control("ADShowVideo", tag, true, BoolCallback([offer](bool ok) {
                             if (!ok) {
                               AdShow::AdAlert(offer.failureZh, offer.failureEn);
                               return;
                             }
                             if (offer.grant) offer.grant();
                             UIManager::Instance().HidePanel(offer.panel);
                             AdShow::AdAlert(offer.successZh, offer.successEn);
                           }));
}

}  // namespace km::game
