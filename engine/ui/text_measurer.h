#pragma once
// How wide text is. Headless runs use the deterministic stand-in below; the drawing module
// installs one backed by the real font (UiSystem::SetTextMeasurer).
#include <string>
#include <string_view>
#include <vector>

namespace km {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width in canvas units of one line of UTF-8 text at `fontSize`.
  virtual float LineWidth(std::string_view utf8, int fontSize) = 0;
  // Distance between two baselines at `fontSize`.
  virtual float LineHeight(int fontSize) { return float(fontSize) * 1.2f; }
};

// Fixed advances by glyph class, as a fraction of the font size: CJK and other wide
// characters 1.0, Latin capitals and digits 0.6, other Latin 0.5, spaces 0.3.
class FixedTextMeasurer : public TextMeasurer {
 public:
  float LineWidth(std::string_view utf8, int fontSize) override;
  static float Advance(char32_t cp);
};

// Decodes UTF-8 (malformed bytes become U+FFFD, one per byte).
std::u32string DecodeUtf8(std::string_view s);
// Calls `fn(codepoint, byteOffset, byteLength)` for each code point; no allocation.
template <class Fn>
void ForEachCodePoint(std::string_view s, Fn&& fn);

// Breaks text into lines: at '\n', and (with `wrap`) before a word or wide character that
// would pass `width`. A single word wider than the line is split between characters.
void BreakLines(std::string_view utf8, int fontSize, float width, bool wrap,
                TextMeasurer& measurer, std::vector<std::string>& out);

}  // namespace km

#include "engine/ui/text_measurer_impl.h"
