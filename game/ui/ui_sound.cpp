/*
 * Passes button clicks to the audio manager and panel placements to the ad bridge.
 */
#include "game/ui/ui_sound.h"

#include "engine/core/log.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"

namespace km::game {

void PlayButtonSound() {
  if (BKMusic* music = BKMusic::Instance()) {
    music->PlaySound("Sounds/Button");
    return;
  }
  // Static, so the note is logged once per process and not at every click.
  static bool told = false;
  if (!told) Log::Info("no audio manager yet: button sounds are skipped");
  told = true;
}

void PanelPlacement(PanelAd ad) {
  switch (ad) {
    case PanelAd::Common: AdShow::AdCom(); break;
    case PanelAd::InGame: AdShow::AdInGame(); break;
  }
}

}  // namespace km::game
