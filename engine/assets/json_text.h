#pragma once
// The one way the program reads JSON text: never throws, and every failure is a named
// error ("not valid JSON at line 3, column 14: ...", "a number too large for the program
// at line 1, column 9", "nested deeper than 16 levels"). Nesting is counted before the
// parser builds anything, so a text of megabytes of '[' costs no memory.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace km {

// Entity files (scenes, layouts, templates) nest children within children.
inline constexpr int kEntityJsonDepth = 200;
// What the native side sends and the configuration files: a few levels are all they need.
inline constexpr int kOutsideJsonDepth = 16;

// The value of `text`, or nothing with `error` set.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error,
                                        int maxDepth = kOutsideJsonDepth);

// "line 3, column 14" of a 1-based byte count into `text`.
std::string LineAndColumn(std::string_view text, size_t byte);

}  // namespace km
