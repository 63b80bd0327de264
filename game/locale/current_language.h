#pragma once
// The run's language, held by the engine as one of its services: English until the
// language manager has chosen it, read by every text, picture and message choice. Each
// engine has its own, so two engines (two runs in one test process) never share it.
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "game/locale/language.h"

namespace km::game {

class LanguageState : public Service {
 public:
  static LanguageState& Of(Engine& engine) { return engine.Service<LanguageState>(); }

  Language language = Language::English;
  bool chosen = false;                // a language manager has started in this run
  std::optional<Language> override_;  // the program's --lang, when given
};

// The current engine's language; English when no engine exists.
Language CurrentLanguage();
// Sets the current engine's language (the manager's choice, tests).
void SetCurrentLanguage(Language language);

// The Chinese text when the language is Chinese, else the English one.
inline const std::string& ChooseText(const std::string& chinese, const std::string& english) {
  return CurrentLanguage() == Language::Chinese ? chinese : english;
}

}  // namespace km::game
