/*
 * Turns markup tags for colour, bold and italic into terminal escape sequences, or strips them
 * when colours are off. DetectConsoleColours chooses the mode from the output and the environment.
 * ConsoleText then walks the line, lets ReadTag judge each '<', and writes the open styles anew
 * after every tag it accepts. Anything that is not a known tag stays in the text as written.
 */
#include "engine/core/console_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

namespace km {

namespace {

struct Rgb {
  int r, g, b;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes `out` only on success. Hex digits may be in either case, but names must match in lower
// case. "#ff8000" gives 255, 128, 0.
bool ParseColour(std::string_view s, Rgb& out) {
  if (!s.empty() && s[0] == '#') {
    s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return false;  // the alpha of #rrggbbaa is ignored
    int v[6];
    for (int i = 0; i < 6; ++i)
      if ((v[i] = HexDigit(s[i])) < 0) return false;
    // The alpha digits must still be valid hex, although their value is not used.
    if (s.size() == 8 && (HexDigit(s[6]) < 0 || HexDigit(s[7]) < 0)) return false;
    out = {v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]};
    return true;
  }
  struct Named {
    std::string_view name;
    Rgb rgb;
  };
  static constexpr Named kNames[] = {
      {"red", {255, 0, 0}},     {"green", {0, 128, 0}},     {"blue", {0, 0, 255}},
      {"yellow", {255, 235, 4}}, {"cyan", {0, 255, 255}},    {"magenta", {255, 0, 255}},
      {"white", {255, 255, 255}}, {"black", {0, 0, 0}},      {"grey", {128, 128, 128}},
      {"gray", {128, 128, 128}}, {"orange", {255, 165, 0}},  {"lime", {0, 255, 0}},
  };
  for (const auto& n : kNames)
    if (n.name == s) {
      out = n.rgb;
      return true;
    }
  return false;
}

// xterm's 256 colours: 16 system colours, a 6x6x6 cube from index 16, 24 greys from 232.
int Nearest256(Rgb c) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    return best;
  };
  int r = level(c.r), g = level(c.g), b = level(c.b);
  auto dist = [&](int cr, int cg, int cb) {
    return (cr - c.r) * (cr - c.r) + (cg - c.g) * (cg - c.g) + (cb - c.b) * (cb - c.b);
  };
  // Orange (255, 165, 0) has the nearest levels 5, 3 and 0, so its index is 16 + 180 + 18 = 214.
  int cube = 16 + 36 * r + 6 * g + b;
  int cubeDist = dist(kLevels[r], kLevels[g], kLevels[b]);
  // The greys are 8, 18 and so on up to 238, and the 5 rounds to the nearest: an average of 100
  // gives step 9, which is grey 98. The clamp covers averages beyond either end.
  int grey = std::clamp((((c.r + c.g + c.b) / 3) - 8 + 5) / 10, 0, 23);
  int greyValue = 8 + 10 * grey;
  // On a tie the cube wins, so pure black stays at index 16.
  if (dist(greyValue, greyValue, greyValue) < cubeDist) return 232 + grey;
  return cube;
}

// One markup tag at the start of `s` ("<color=...>", "</color>", "<b>", ...): its kind and
// length, or kind None when `s` does not start with one.
enum class Tag { None, ColourOpen, ColourClose, BoldOpen, BoldClose, ItalicOpen, ItalicClose };
Tag ReadTag(std::string_view s, size_t& length, std::string_view& value) {
  size_t end = s.find('>');
  if (s.empty() || s[0] != '<' || end == std::string_view::npos) return Tag::None;
  std::string_view body = s.substr(1, end - 1);
  // Set before the tag is recognised, so the caller may use the length only when the result is not
  // None.
  length = end + 1;
  if (body.substr(0, 6) == "color=") {
    value = body.substr(6);
    // Quotes come off only as a matching pair; the size check keeps a single quote from counting
    // as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    Rgb ignored;
    // A colour that does not parse makes the whole tag None, so it stays visible as text.
    return ParseColour(value, ignored) ? Tag::ColourOpen : Tag::None;
  }
  if (body == "/color") return Tag::ColourClose;
  if (body == "b") return Tag::BoldOpen;
  if (body == "/b") return Tag::BoldClose;
  if (body == "i") return Tag::ItalicOpen;
  if (body == "/i") return Tag::ItalicClose;
  return Tag::None;
}

}  // namespace

ConsoleColours DetectConsoleColours(int fd) {
  if (!isatty(fd)) return ConsoleColours::None;
  // https://no-color.org: any non-empty NO_COLOR turns colours off.
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return ConsoleColours::None;
  const char* term = std::getenv("TERM");
  if (term && std::string_view(term) == "dumb") return ConsoleColours::None;
  const char* colourTerm = std::getenv("COLORTERM");
  if (colourTerm && (std::string_view(colourTerm) == "truecolor" ||
                     std::string_view(colourTerm) == "24bit"))
    return ConsoleColours::TrueColour;
  // A terminal that does not announce true colour through COLORTERM gets the 256 colour palette.
  return ConsoleColours::Palette256;
}

// Returns an empty string when colours are off or the colour is unknown, so the result can be
// appended without a check.
std::string ColourEscape(std::string_view colour, ConsoleColours colours) {
  Rgb c;
  if (colours == ConsoleColours::None || !ParseColour(colour, c)) return {};
  if (colours == ConsoleColours::TrueColour)
    return fmt::format("\x1b[38;2;{};{};{}m", c.r, c.g, c.b);
  return fmt::format("\x1b[38;5;{}m", Nearest256(c));
}

std::string ConsoleText(std::string_view line, ConsoleColours colours) {
  std::string out;
  out.reserve(line.size() + 16);
  // Open colours nest: closing one brings back the one around it.
  std::vector<std::string> colourStack;
  // These are counts, so nested tags need as many closes as opens. They stop at 0, so a stray
  // close does not cancel a later open.
  int bold = 0, italic = 0;
  bool styled = false;
  auto restyle = [&] {
    if (colours == ConsoleColours::None) return;
    // The reset clears every style at once, so those still open must be written again: after the
    // "</i>" in "<b>a<i>b</i>c", bold is restored here.
    out += "\x1b[0m";
    if (bold > 0) out += "\x1b[1m";
    if (italic > 0) out += "\x1b[3m";
    if (!colourStack.empty()) out += colourStack.back();
    styled = bold > 0 || italic > 0 || !colourStack.empty();
  };
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '<') {
      size_t next = line.find('<', i);
      if (next == std::string_view::npos) next = line.size();
      out.append(line.substr(i, next - i));
      i = next;
      continue;
    }
    size_t length = 0;
    std::string_view value;
    switch (ReadTag(line.substr(i), length, value)) {
      case Tag::None:
        // Only the '<' is passed on, so a tag right behind it is still found: "<<b>" prints one
        // '<' and then turns bold on.
        out += '<';
        i += 1;
        continue;
      case Tag::ColourOpen:
        // With colours off this pushes an empty string, which keeps opens and closes paired.
        colourStack.push_back(ColourEscape(value, colours));
        break;
      case Tag::ColourClose:
        if (!colourStack.empty()) colourStack.pop_back();
        break;
      case Tag::BoldOpen: ++bold; break;
      case Tag::BoldClose: bold = std::max(0, bold - 1); break;
      case Tag::ItalicOpen: ++italic; break;
      case Tag::ItalicClose: italic = std::max(0, italic - 1); break;
    }
    i += length;
    restyle();
  }
  // A style left open would otherwise spill into whatever the terminal prints next.
  if (styled && colours != ConsoleColours::None) out += "\x1b[0m";
  return out;
}

}  // namespace km
