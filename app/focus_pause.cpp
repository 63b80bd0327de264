#include "app/focus_pause.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/locale/current_language.h"
#include "game/panels/game_panel.h"
#include "game/panels/pause_panel.h"
#include "game/ride/ride_commands.h"
#include "game/ui/ui_manager.h"

namespace km::app {

namespace {
bool Open(const char* panel) {
  game::BasePanel* p = game::UIManager::Instance().Find(panel);
  return p && p->entity().ActiveInHierarchy();
}
}  // namespace

bool AskRidePause(Engine& engine) {
  if (!Open(game::GamePanel::kPanelName) || RidePauseOpen()) return false;
  game::RideCommands::Of(engine).pauseRequested = true;
  return true;
}

bool RidePauseOpen() { return Open(game::PausePanel::kPanelName); }

void DrawPausedMark(CanvasDrawList& list, int screenWidth, int screenHeight) {
  // A band across the top, clear of the pause dialog in the middle; its text a 24th of the
  // smaller side, so it reads the same in portrait.
  float side = float(std::min(screenWidth, screenHeight));
  int size = std::clamp(int(side / 24), 16, 48);
  float band = float(size) * 1.7f;
  PixelRect r{0, float(screenHeight) - band - float(size) * 2.2f, float(screenWidth), band};
  list.Rect(r, Color{0, 0, 0, 0.55f});
  const char* text = game::CurrentLanguage() == game::Language::Chinese
                         ? "已暂停：窗口在后台"
                         : "Paused: window in the background";
  list.Text(r, text, size, Color{1, 1, 1, 1}, CanvasTextAlign::Center, CanvasTextVAlign::Middle,
            false, true);
}

}  // namespace km::app
