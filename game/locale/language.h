#pragma once
// The game's two languages and the choice between the texts of a Chinese/English pair.
#include <string>
#include <string_view>

namespace km::game {

enum class Language { English = 0, Chinese = 1 };

const char* LanguageName(Language l);

// The language for a POSIX locale name: Chinese for "zh", "zh_CN", "zh_TW.UTF-8",
// "zh-Hant" ... (any case), English for everything else, the empty name included.
Language LanguageFromLocale(std::string_view locale);

// The system's locale name for messages: LC_ALL, then LC_MESSAGES, then LANG (the first
// one set and not empty); "" when none is.
std::string SystemLocaleName();

}  // namespace km::game
