/*
 * Gives the ride's panels one shared way to bind clicks and to start, restart or leave a ride.
 */
#include "game/panels/ride_actions.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/energy_refill.h"
#include "game/ui/ui_manager.h"

namespace km::game {

void BindWithSound(Button* button, std::function<void()> action) {
  if (!button) return;
  button->onClick.AddListener([action = std::move(action)] {
    action();
    // The music manager is looked up at each click, not when binding, and may be absent.
    if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
  });
}

void ShowEnergyOffer() { UIManager::Instance().ShowPanel("BrawnPanel"); }

int NextLevelId(int levelId) { return levelId + 1 > BrawnManager::MaxLevel ? 1 : levelId + 1; }

bool EnterRideFromPanel() { return EnterRide(BrawnManager::Instance(), ShowEnergyOffer); }

void RestartRideFromPanel() {
  // Comes first because the pause dialog holds the scale at 0; it stays 1 even when no ride
  // starts.
  Time::SetTimeScale(1);
  if (EnterRideFromPanel()) AdShow::AdInGame();
}

void GoHomeFromPanel() {
  Time::SetTimeScale(1);
  Engine::Current().LoadScene("LoadHomeScene");
  AdShow::AdHome();
}

}  // namespace km::game
