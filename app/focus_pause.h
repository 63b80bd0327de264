#pragma once
// What the window does for the game when it loses the focus: a ride in progress gets its
// pause dialog (so the player comes back to a paused ride, not a coasting bike), and the
// screen carries a "paused" mark until the focus is back.
#include "engine/render/canvas.h"

namespace km {
class Engine;
}

namespace km::app {

// Asks the ride's display for its pause dialog when a ride is on screen and not paused
// already; true when it asked. The display opens the dialog on its next frame, as the pause
// button would (not at the ride's end, when that button is off).
bool AskRidePause(Engine& engine);
// True while the ride's pause dialog is open.
bool RidePauseOpen();

// The mark across the top of the screen, "Paused: window in the background" (or the
// Chinese for it) on a dark band.
void DrawPausedMark(CanvasDrawList& list, int screenWidth, int screenHeight);

}  // namespace km::app
