#include "game/ui/language_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ui/language_image_component.h"
#include "game/ui/language_text_component.h"

namespace km::game {

Language LanguageManager::mLanguage = Language::English;
bool LanguageManager::isLoad = false;
std::optional<Language> LanguageManager::override_;
LanguageManager* LanguageManager::owner_ = nullptr;

void LanguageManager::VisitFields(FieldVisitor& v) { v.Field("initLanguage", initLanguage); }

Language LanguageManager::ChooseLanguage() {
  if (override_) return *override_;
  return LanguageFromLocale(SystemLocaleName());
}

void LanguageManager::OnStart() {
  if (isLoad) {
    Destroy(&entity());
    return;
  }
  isLoad = true;
  owner_ = this;
  engine().KeepAcrossScenes(&entity());
  mLanguage = ChooseLanguage();
  // Texts enabled before this start (the first scene's) showed English: bring them over now
  // rather than at the next scene load.
  ChangLanguge();
  Ref<LanguageManager> self(this);
  engine().SceneLoaded().AddListener([self](Scene&) {
    if (self) ChangLanguge();
  });
}

// The manager that chose the language lives for the whole run; when it goes, so does the
// run (tests make one engine after another).
void LanguageManager::OnDestroy() {
  if (owner_ == this) ResetRun();
}

void LanguageManager::ResetRun() {
  isLoad = false;
  owner_ = nullptr;
  mLanguage = Language::English;
}

void LanguageManager::ChangLanguge() {
  Log::Info(std::string(LanguageName(mLanguage)) + "=======================");
  Engine& engine = Engine::Current();
  for (auto* img : engine.FindObjectsOfType<LanguageImageComponent>(true))
    img->ChangLanguage(mLanguage);
  for (auto* txt : engine.FindObjectsOfType<LanguageTextComponent>(true))
    txt->ChangLanguage(mLanguage);
}

KM_REGISTER_COMPONENT(LanguageManager);

}  // namespace km::game
