#pragma once
// What the ride needs from the other subsystems, in one place: the display's two inputs and
// its pause button, the outcome panels, the progress store's bike choice and the impact
// sound. The controller reaches them only through these calls.
namespace km::game {

class GamePanel;
class TouchButton;

namespace ride {

// Copies the in-game display's `motorInput` and `steerInput`, found through the panel
// manager's lookup by type; leaves both as they are when there is no display.
void ReadDisplayInputs(float& motorInput, float& steerInput);
// The display's pause button, or null.
TouchButton* DisplayPauseButton();
// The stored bike choice ("CurrentBikeNum", default 0).
int CurrentBikeNumber();
void PlayImpactSound();
// True when the win or the lost panel is open (its object active).
bool OutcomePanelOpen();
void ShowWinPanel();
void ShowLostPanel();

}  // namespace ride
}  // namespace km::game
