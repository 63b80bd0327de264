#pragma once
// The current language, one value shared by the whole game. It reads English until the
// language manager has started and set it from the device's language; every Chinese and
// English pair of texts is resolved by it (Chinese text when Chinese, else English).
namespace km::game {

enum class Language : int { English = 0, Chinese = 1 };

struct LanguageManager {
  static inline Language mLanguage = Language::English;
};

}  // namespace km::game
