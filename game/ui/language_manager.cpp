/*
 * Settles the language once per engine run and pushes it to the localised components. The chosen
 * flag in the engine's LanguageState decides which manager stays: the first to start sets it,
 * keeps its entity across scenes, picks the language and listens for scene loads, while a later
 * one destroys its own entity. An override must be set before that first start, since OnStart
 * consults ChooseLanguage only then.
 */
#include "game/ui/language_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ui/language_image_component.h"
#include "game/ui/language_text_component.h"

namespace km::game {

void LanguageManager::VisitFields(FieldVisitor& v) { v.Field("initLanguage", initLanguage); }

bool LanguageManager::isLoad() {
  Engine* engine = Engine::CurrentOrNull();
  return engine && LanguageState::Of(*engine).chosen;
}

void LanguageManager::SetOverride(std::optional<Language> lang) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return Log::Error("the --lang choice cannot be kept: no engine runs");
  LanguageState::Of(*engine).override_ = lang;
}

Language LanguageManager::ChooseLanguage() {
  Engine* engine = Engine::CurrentOrNull();
  // The override wins when an engine runs and holds one; in every other case, also without an
  // engine, the system locale decides.
  if (engine && LanguageState::Of(*engine).override_) return *LanguageState::Of(*engine).override_;
  return LanguageFromLocale(SystemLocaleName());
}

void LanguageManager::OnStart() {
  LanguageState& state = LanguageState::Of(engine());
  if (state.chosen) {
    Destroy(&entity());
    return;
  }
  state.chosen = true;
  engine().KeepAcrossScenes(&entity());
  state.language = ChooseLanguage();
  // Texts enabled before this start (the first scene's) showed English: bring them over now
  // rather than at the next scene load.
  ChangLanguge();
  Ref<LanguageManager> self(this);
  engine().SceneLoaded().AddListener([self](Scene&) {
    // The listener may outlive the manager, so it acts only while self still resolves.
    if (self) ChangLanguge();
  });
}

void LanguageManager::ChangLanguge() {
  Language language = CurrentLanguage();
  Log::Info(std::string(LanguageName(language)) + "=======================");
  Engine& engine = Engine::Current();
  for (auto* img : engine.FindObjectsOfType<LanguageImageComponent>(true))
    img->ChangLanguage(language);
  for (auto* txt : engine.FindObjectsOfType<LanguageTextComponent>(true))
    txt->ChangLanguage(language);
}

KM_REGISTER_COMPONENT(LanguageManager);

}  // namespace km::game
