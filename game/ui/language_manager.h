#pragma once
// Chooses the run's language. The first manager to start picks it from the system language
// (or the --lang override), survives scene loads and re-applies the language to every
// localised text and picture after each load; later managers remove themselves. The
// language itself is the engine's (game/locale), so a new engine starts a new run.
#include <optional>

#include "engine/assets/registry.h"
#include "game/locale/current_language.h"

namespace km::game {

class LanguageManager : public Component {
 public:
  KM_COMPONENT(LanguageManager)

  // `LanguageManager::mLanguage` reads and writes the current engine's language, as if it
  // were the one value of the run: `mLanguage == Language::Chinese`, `mLanguage = lang`.
  struct CurrentLanguageRef {
    operator Language() const { return CurrentLanguage(); }
    CurrentLanguageRef& operator=(Language l) {
      SetCurrentLanguage(l);
      return *this;
    }
  };
  static inline CurrentLanguageRef mLanguage;
  // A manager has started in the current engine's run.
  static bool isLoad();
  Language initLanguage = Language::Chinese;  // kept for layouts; the choice ignores it

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;

  // Applies the language to every localised picture, then every localised text, active or not.
  static void ChangLanguge();

  // The language chosen when a manager starts: the override when set, else the system's.
  static Language ChooseLanguage();
  // The program's --lang for the current engine ("zh" or "en"; anything else clears it).
  static void SetOverride(std::optional<Language> lang);
};

}  // namespace km::game
