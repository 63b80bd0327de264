#pragma once
// What the ride's panels share: buttons that run their action and then the button sound,
// and the energy rule of a ride.
#include <functional>

namespace km {
class Button;
}

namespace km::game {

// Binds `action` to the button's click, followed by "Sounds/Button". Nothing for null.
void BindWithSound(Button* button, std::function<void()> action);
// The cost of a ride: with no energy left the energy offer opens and false is returned;
// otherwise one unit is spent (stored) and true is returned.
bool SpendEnergyForRide();
// Opens the energy offer panel.
void ShowEnergyOffer();

}  // namespace km::game
