#include "engine/ui/text_measurer.h"

namespace km {

float FixedTextMeasurer::Advance(char32_t cp) {
  if (cp == ' ' || cp == '\t') return 0.3f;
  if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9')) return 0.6f;
  if (cp < 0x1100) return 0.5f;
  return 1.0f;  // CJK, kana, hangul, full-width forms, symbols
}

float FixedTextMeasurer::LineWidth(std::string_view utf8, int fontSize) {
  float w = 0;
  ForEachCodePoint(utf8, [&](char32_t cp, size_t, size_t) {
    if (cp != '\n') w += Advance(cp);
  });
  return w * float(fontSize);
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  ForEachCodePoint(s, [&](char32_t cp, size_t, size_t) { out.push_back(cp); });
  return out;
}

namespace {
bool IsWide(char32_t cp) { return cp >= 0x1100; }

std::string_view TrimRight(std::string_view s) {
  size_t t = s.find_last_not_of(' ');
  return t == s.npos ? s.substr(0, 0) : s.substr(0, t + 1);
}

// Wraps one paragraph (no '\n') greedily by break units: a word with the spaces after it,
// or one wide character.
void WrapParagraph(std::string_view para, int fontSize, float width, TextMeasurer& m,
                   std::vector<std::string>& out) {
  size_t lineStart = 0, lineEnd = 0;  // the line holds para[lineStart, lineEnd)
  auto fits = [&](size_t from, size_t to) {
    return m.LineWidth(TrimRight(para.substr(from, to - from)), fontSize) <= width;
  };
  auto emit = [&](size_t from, size_t to) {
    out.emplace_back(TrimRight(para.substr(from, to - from)));
  };
  size_t i = 0;
  while (i < para.size()) {
    // The next unit [i, j).
    size_t j = i;
    bool wide = false, inSpaces = false;
    ForEachCodePoint(para.substr(i), [&](char32_t cp, size_t off, size_t len) {
      if (j != i + off) return;  // the unit already ended
      if (IsWide(cp)) {
        if (j == i) wide = true, j += len;
        return;
      }
      if (wide) return;
      if (cp == ' ') {
        inSpaces = true;
        j += len;
        return;
      }
      if (inSpaces) return;
      j += len;
    });
    if (fits(lineStart, j)) {
      lineEnd = i = j;
      continue;
    }
    if (lineEnd > lineStart) {  // the unit goes to a new line
      emit(lineStart, lineEnd);
      lineStart = lineEnd;
      continue;
    }
    // The unit alone is wider than the line: split it between characters.
    size_t k = i;
    ForEachCodePoint(para.substr(i, j - i), [&](char32_t, size_t off, size_t len) {
      size_t end = i + off + len;
      if (k == i + off && (k == lineStart || fits(lineStart, end))) k = end;
    });
    emit(lineStart, k);
    lineStart = lineEnd = i = k;
  }
  if (lineEnd > lineStart) emit(lineStart, lineEnd);
}
}  // namespace

void BreakLines(std::string_view text, int fontSize, float width, bool wrap,
                TextMeasurer& measurer, std::vector<std::string>& out) {
  out.clear();
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
    if (!wrap || width <= 0 || measurer.LineWidth(para, fontSize) <= width) {
      out.emplace_back(para);
    } else {
      size_t before = out.size();
      WrapParagraph(para, fontSize, width, measurer, out);
      if (out.size() == before) out.emplace_back();
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

}  // namespace km
