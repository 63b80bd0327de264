#pragma once
// The two loading scenes between the menu and the rides. Both, when the scene starts: game
// time running again (the pause dialog may have stopped it), the menu and ride panels
// cleared (they survive scene loads, and only these scenes clear them), then the loading
// panel's bar, at whose end the target scene loads: the chosen ride for LoadScene,
// "MenuScene" for LoadHomeScene.
#include <functional>

#include "engine/assets/registry.h"

namespace km::game {

class LoadScene : public Component {
 public:
  KM_COMPONENT(LoadScene)
  void OnStart() override;
  // Loads the ride of the progress store's choice (logs "关卡:" + level id first).
  static void GoToRide();
};

class LoadHomeScene : public Component {
 public:
  KM_COMPONENT(LoadHomeScene)
  void OnStart() override;
};

// Hides, in this order, WinPanel, LostPanel, PausePanel, LevelPanel, MainPanel and
// GamePanel (those not registered are skipped): they survive scene loads.
void HideMenuAndRidePanels();

// Steps 1 to 3 of both: time scale, panels hidden in order, the loading panel run with
// `target` as its end action. `owner` (the scene component) owns any wait.
void RunLoadingSequence(Component& owner, std::function<void()> target);

}  // namespace km::game
