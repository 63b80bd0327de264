/*
 * Reads and writes the language held by the current engine's LanguageState; without an engine a
 * read gives English and a write only logs an error.
 */
#include "game/locale/current_language.h"

#include "engine/core/log.h"

namespace km::game {

Language CurrentLanguage() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? LanguageState::Of(*engine).language : Language::English;
}

void SetCurrentLanguage(Language language) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return Log::Error("the language cannot be set: no engine runs");
  LanguageState::Of(*engine).language = language;
}

}  // namespace km::game
