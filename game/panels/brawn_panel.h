#pragma once
// The energy offer: 10 energy units (past the cap) for a rewarded video. Opened whenever a
// ride is started with no energy, and from the main menu's energy button.
#include "game/panels/video_offer.h"

namespace km::game {

class BrawnPanel : public VideoOfferPanel {
 public:
  KM_PANEL(BrawnPanel)

  // Asks for the rewarded video; a watched one grants the reward.
  void GetBrawn();

 protected:
  void Watch() override { GetBrawn(); }
};

}  // namespace km::game
