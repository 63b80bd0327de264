// Start-up of the UI: the run's language (the --lang override, else the stored "Language"
// setting, else the system's) with its
// manager, kept across scenes, and the UI canvas with its panel manager.
#include <optional>

#include "app/boot.h"
#include "app/settings.h"
#include "engine/core/engine.h"
#include "game/ui/language_manager.h"
#include "game/ui/ui_manager.h"

namespace km::app {
namespace {

const BootStep kUi{
    60, "language and UI",
    [](BootContext& ctx) {
      using game::Language;
      std::optional<Language> lang;
      std::string chosen = ctx.options.lang;
      if (chosen.empty()) chosen = LoadDesktopSettings(false).language;
      if (chosen == "zh") lang = Language::Chinese;
      else if (chosen == "en") lang = Language::English;
      game::LanguageManager::SetOverride(lang);
      Entity* manager = ctx.engine.CreateEntity("LanguageManager");
      manager->AddComponent<game::LanguageManager>();
      ctx.engine.KeepAcrossScenes(manager);
      game::UIManager::Instance().canvasTrans();
      return true;
    },
    [](BootContext&) { game::LanguageManager::SetOverride(std::nullopt); }};

}  // namespace
}  // namespace km::app
