#pragma once
// The loading scenes' panel: a loading bar over the loading picture the SDK may send, whose
// end runs the scene's target action (the ride, or the menu).
#include <functional>

#include "game/panels/loading_bar.h"

namespace km::game {

class LoadPanel : public LoadingBarPanel {
 public:
  KM_PANEL(LoadPanel)
  void Init() override {}
  // Activates the panel (no opening animation) with the bar at its start.
  void ShowPanel() override;
  void GoMain(std::function<void()> action);
};

}  // namespace km::game
