#pragma once
// What the ride needs from the floors below it, in one place: the progress store's bike
// choice and the audio manager's impact sound. Commands come in through the commands record
// and the outcome goes out as an event; the ride never reaches a panel.
namespace km::game::ride {

// The stored bike choice ("CurrentBikeNum", default 0).
int CurrentBikeNumber();
void PlayImpactSound();

}  // namespace km::game::ride
