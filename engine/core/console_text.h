#pragma once
// How a log line reads on the console. The game writes rich-text colour markup into some
// lines (`<color=#005aff>...</color>`, `<b>`, `<i>`); the log file keeps it as written, a
// terminal shows it as colours and anything else gets the plain text.
#include <string>
#include <string_view>

namespace km {

enum class ConsoleColours {
  None,        // not a terminal (a pipe, a file), NO_COLOR set, or TERM=dumb: plain text
  Palette256,  // a terminal: the nearest of xterm's 256 colours
  TrueColour,  // a terminal that says it shows 24-bit colour (COLORTERM=truecolor or 24bit)
};

// What the console on this file descriptor can show, from isatty and the environment.
ConsoleColours DetectConsoleColours(int fd);

// The line with its markup turned into terminal escapes (or removed, for None). Tags that
// are not markup, like "<3" or "a < b", stay as text. Every colour or style opened is closed
// by the end of the line, so one line never colours the next.
std::string ConsoleText(std::string_view line, ConsoleColours colours);

// The escape that starts a colour given as "#rrggbb", "#rrggbbaa" or a name (red, green,
// blue, yellow, cyan, magenta, white, black, grey/gray, orange); empty if it is none of them.
std::string ColourEscape(std::string_view colour, ConsoleColours colours);

}  // namespace km
