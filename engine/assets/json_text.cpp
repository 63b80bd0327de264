/*
 * Turns text into a JSON value or a readable error. A plain byte scan checks the nesting first,
 * and only text that passes it reaches the nlohmann parser, whose exceptions become messages. Byte
 * positions from either stage go through the same line and column conversion.
 */
#include "engine/assets/json_text.h"

#include <fmt/format.h>

#include "engine/core/log_quote.h"

namespace km {

namespace {

// The byte (1-based) where nesting first passes `maxDepth`, or 0. Brackets inside strings
// do not count.
size_t TooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // An escape covers exactly one character, so in "a\"[" the quote after the backslash does
      // not end the string and the bracket is not counted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i + 1;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return 0;
}

}  // namespace

std::string LineAndColumn(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else ++column;
  }
  return fmt::format("line {}, column {}", line, column);
}

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error, int maxDepth) {
  if (size_t at = TooDeepAt(text, maxDepth)) {
    error = fmt::format("nested deeper than {} levels (at {})", maxDepth, LineAndColumn(text, at));
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's text starts with its own location; keep only what went wrong.
    std::string detail = e.what();
    // Without "column" in the text both searches give npos, and the whole message is kept.
    size_t at = detail.find(": ", detail.find("column"));
    if (at != std::string::npos) detail = detail.substr(at + 2);
    error = "not valid JSON at " + LineAndColumn(text, e.byte) + ": " + Quote(detail, 200);
  } catch (const nlohmann::json::out_of_range& e) {
    // A number past what a double holds ("1e400").
    std::string detail = e.what();
    size_t at = detail.find("] ");
    error = "a number too large for the program: " +
            Quote(at == std::string::npos ? detail : detail.substr(at + 2), 200);
  } catch (const nlohmann::json::exception& e) {
    error = "not valid JSON: " + Quote(e.what(), 200);
  } catch (const std::bad_alloc&) {
    error = "too large to read";
  }
  return std::nullopt;
}

}  // namespace km
