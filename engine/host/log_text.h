#pragma once
// Log lines that quote text from outside (the native side, a configuration) quote at most
// kLogQuoteBytes of it, cut at a character boundary so a Chinese text stays valid UTF-8,
// with the full size noted. Header-only: the fuzz programs build the parsers without the
// rest of the host.
#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace km::host {

inline constexpr size_t kLogQuoteBytes = 120;

inline std::string ClipForLog(std::string_view text) {
  if (text.size() <= kLogQuoteBytes) return std::string(text);
  size_t cut = kLogQuoteBytes;
  // Back off continuation bytes (10xxxxxx) so the cut lands before a character's lead byte;
  // at most three of them belong to one character.
  for (int i = 0; i < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i) --cut;
  return fmt::format("{}... ({} bytes)", text.substr(0, cut), text.size());
}

}  // namespace km::host
