/*
 * Names the two languages and derives one from a locale name; the empty string SystemLocaleName
 * may return leads to English.
 */
#include "game/locale/language.h"

#include <cctype>
#include <cstdlib>

namespace km::game {

const char* LanguageName(Language l) { return l == Language::Chinese ? "Chinese" : "English"; }

Language LanguageFromLocale(std::string_view locale) {
  if (locale.size() < 2) return Language::English;
  // The cast matters: std::tolower is undefined for negative char values other than EOF.
  auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
  if (lower(locale[0]) != 'z' || lower(locale[1]) != 'h') return Language::English;
  if (locale.size() == 2) return Language::Chinese;
  // A longer code that merely starts with these letters, such as "zha", gives English.
  char next = locale[2];
  // "zh" must be the whole language code: "zh_TW", "zh-Hans", "zh.UTF-8", "zh@pinyin".
  return next == '_' || next == '-' || next == '.' || next == '@' ? Language::Chinese
                                                                  : Language::English;
}

std::string SystemLocaleName() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "";
}

}  // namespace km::game
