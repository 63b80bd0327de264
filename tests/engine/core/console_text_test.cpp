// The console's reading of the log's colour markup: terminal escapes, or the plain text.
#include "engine/core/console_text.h"

#include <gtest/gtest.h>

namespace km {
namespace {

TEST(ConsoleText, MarkupBecomesEscapesOrGoes) {
  struct Case {
    const char* line;
    ConsoleColours colours;
    const char* shown;
  } cases[] = {
      // Not a terminal: the words only.
      {"<color=#005aff> == Cell: onReady == </color>", ConsoleColours::None, " == Cell: onReady == "},
      {"a <b>bold</b> and <i>slanted</i> word", ConsoleColours::None, "a bold and slanted word"},
      // Text that only looks like a tag stays.
      {"a < b and <3 and <color=nope>x", ConsoleColours::None, "a < b and <3 and <color=nope>x"},
      {"no markup at all", ConsoleColours::TrueColour, "no markup at all"},
      // 24-bit terminals get the colour as written; #rrggbbaa drops the alpha.
      {"<color=#005aff>blue</color>!", ConsoleColours::TrueColour,
       "\x1b[0m\x1b[38;2;0;90;255mblue\x1b[0m!"},
      {"<color=#fbff0080>y</color>", ConsoleColours::TrueColour, "\x1b[0m\x1b[38;2;251;255;0my\x1b[0m"},
      // Other terminals the nearest of the 256 colours.
      {"<color=#005aff>blue</color>", ConsoleColours::Palette256, "\x1b[0m\x1b[38;5;27mblue\x1b[0m"},
      {"<color=red>r</color>", ConsoleColours::Palette256, "\x1b[0m\x1b[38;5;196mr\x1b[0m"},
      // Nested colours: closing the inner one brings back the outer.
      {"<color=#ff0000>a<color=#00ff00>b</color>c</color>", ConsoleColours::TrueColour,
       "\x1b[0m\x1b[38;2;255;0;0ma\x1b[0m\x1b[38;2;0;255;0mb\x1b[0m\x1b[38;2;255;0;0mc\x1b[0m"},
      // A colour left open is closed at the end of the line.
      {"<color=#ffffff>open", ConsoleColours::TrueColour, "\x1b[0m\x1b[38;2;255;255;255mopen\x1b[0m"},
      {"<b>x</b>", ConsoleColours::Palette256, "\x1b[0m\x1b[1mx\x1b[0m"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConsoleText(c.line, c.colours), c.shown) << c.line;
}

}  // namespace
}  // namespace km
