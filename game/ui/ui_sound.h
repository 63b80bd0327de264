#pragma once
// What the shared UI code asks of the audio and the advertisement placements.
namespace km::game {

// Plays "Sounds/Button".
void PlayButtonSound();

enum class PanelAd { Common, InGame };
// Asks the publisher for the placement a panel shows with (AdShow.AdCom / AdShow.AdInGame).
void PanelPlacement(PanelAd ad);

}  // namespace km::game
