/*
 * Reads the bike choice from the preferences and plays the impact sound, which is skipped without
 * a music manager.
 */
#include "game/ride/ride_links.h"

#include "engine/store/prefs.h"
#include "game/audio/bk_music.h"

namespace km::game::ride {

int CurrentBikeNumber() { return Prefs::GetInt("CurrentBikeNum", 0); }

void PlayImpactSound() {
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Impact1");
}

}  // namespace km::game::ride
