#pragma once
// Text from outside (a file's names and paths, a message of the native side, a script)
// goes into a log line only through Quote: at most kLogQuoteBytes of it, cut at a
// character boundary so a Chinese text stays valid UTF-8, with the full size noted, and
// every control character written as an escape (\n, \r, \t, \x1b ...), so the text can
// neither start a forged log line nor drive the terminal. Header-only: the fuzz programs
// build the parsers without the rest of the engine.
#include <cstddef>
#include <string>
#include <string_view>

namespace km {

inline constexpr size_t kLogQuoteBytes = 120;

// Control characters (and DEL) as escapes, and the backslash doubled so an escape cannot
// be faked (unless `backslashes` is false); everything else as it is.
inline std::string EscapeControls(std::string_view text, bool backslashes = true) {
  std::string out;
  out.reserve(text.size());
  static const char* hex = "0123456789abcdef";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f && (c != '\\' || !backslashes)) {
      out += ch;
      continue;
    }
    out += '\\';
    switch (c) {
      case '\\': out += '\\'; break;
      case '\n': out += 'n'; break;
      case '\r': out += 'r'; break;
      case '\t': out += 't'; break;
      default:
        out += 'x';
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  return out;
}

inline std::string Quote(std::string_view text, size_t maxBytes = kLogQuoteBytes) {
  if (text.size() <= maxBytes) return EscapeControls(text);
  size_t cut = maxBytes;
  // Back off continuation bytes (10xxxxxx) so the cut lands before a character's lead byte;
  // at most three of them belong to one character.
  for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i)
    --cut;
  return EscapeControls(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace km
