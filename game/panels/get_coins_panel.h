#pragma once
// The coin offer: 5000 coins for a rewarded video. Opened from the main menu's coin button
// and wherever a purchase finds too few coins.
#include "game/panels/video_offer.h"

namespace km::game {

class GetCoinsPanel : public VideoOfferPanel {
 public:
  KM_PANEL(GetCoinsPanel)

  // Asks for the rewarded video; a watched one grants the reward.
  void GetCoins();

 protected:
  void Watch() override { GetCoins(); }
};

}  // namespace km::game
