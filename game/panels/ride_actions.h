#pragma once
// What the ride's panels share: buttons that run their action and then the button sound,
// and the start of a ride with its energy cost.
#include <functional>

namespace km {
class Button;
}

namespace km::game {

// Binds `action` to the button's click, followed by "Sounds/Button". Nothing for null.
void BindWithSound(Button* button, std::function<void()> action);
// Opens the energy offer panel.
void ShowEnergyOffer();
// Starts a ride through the loading scene at the cost of one energy unit, by the store's
// one rule (EnterRide): with no energy the energy offer opens; a loading scene that cannot
// be loaded costs nothing. False when no ride starts.
bool EnterRideFromPanel();
// The panels' "again" button: game time running again, the same level restarted (its cost
// as EnterRideFromPanel), and the in-game ad placement when it does.
void RestartRideFromPanel();
// The panels' "home" button: game time running again, the way back to the menu and the
// menu's ad placement.
void GoHomeFromPanel();
// The level after `levelId`: one more, and the first again after the last (MaxLevel).
int NextLevelId(int levelId);

}  // namespace km::game
