#pragma once
// Holds the run's language. The first manager to start picks it from the system language
// (or the --lang override), survives scene loads and re-applies the language to every
// localised text and picture after each load; later managers remove themselves.
#include <array>
#include <optional>

#include "engine/assets/registry.h"
#include "game/ui/language.h"

namespace km::game {

class LanguageManager : public Component {
 public:
  KM_COMPONENT(LanguageManager)
  // The current language, read by every text, picture and message choice.
  static Language mLanguage;
  // A manager has started in this run.
  static bool isLoad;
  Language initLanguage = Language::Chinese;  // kept for layouts; the choice ignores it

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnDestroy() override;

  // Applies mLanguage to every localised picture, then every localised text, active or not.
  static void ChangLanguge();

  // The language chosen when a manager starts: the override when set, else the system's.
  static Language ChooseLanguage();
  // The program's --lang ("zh" or "en"; anything else clears it).
  static void SetOverride(std::optional<Language> lang) { override_ = lang; }
  // Back to the state of a fresh run (no manager started, English).
  static void ResetRun();

 private:
  static std::optional<Language> override_;
  static LanguageManager* owner_;
};

// The Chinese text when the language is Chinese, else the English one.
inline const std::string& ChooseText(const std::string& chinese, const std::string& english) {
  return LanguageManager::mLanguage == Language::Chinese ? chinese : english;
}

}  // namespace km::game
