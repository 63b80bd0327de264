#pragma once
// The start scene's panel: the first loading bar of a run, over the start picture the SDK
// may send; when the bar is full the menu scene loads.
#include "game/panels/loading_bar.h"

namespace km::game {

class StartPanel : public LoadingBarPanel {
 public:
  KM_PANEL(StartPanel)
  void Init() override;
  // Activates the panel (no opening animation) and the home placement.
  void ShowPanel() override;
  void GoMain();
};

}  // namespace km::game
