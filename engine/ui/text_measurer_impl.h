/*
 * Decodes UTF-8 in one forward pass, handing each code point to a callback with its byte position.
 */
#pragma once
// Inline part of text_measurer.h.
#include <cstdint>
#include <string_view>

namespace km {

template <class Fn>
void ForEachCodePoint(std::string_view s, Fn&& fn) {
  size_t i = 0;
  while (i < s.size()) {
    auto b0 = uint8_t(s[i]);
    size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    char32_t cp = 0xFFFD;
    if (len == 0 || i + len > s.size()) {
      len = 1;
    } else if (len == 1) {
      cp = b0;
    } else {
      // Keeps the payload bits of the lead byte: for len 2, 0x7F >> 2 is 0x1F, the low five bits.
      cp = b0 & (0x7F >> len);
      bool ok = true;
      for (size_t k = 1; k < len; ++k) {
        auto b = uint8_t(s[i + k]);
        if ((b >> 6) != 2) { ok = false; break; }
        cp = (cp << 6) | (b & 0x3F);
      }
      if (!ok) { cp = 0xFFFD; len = 1; }
    }
    fn(cp, i, len);
    i += len;
  }
}

}  // namespace km
