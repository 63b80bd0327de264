#pragma once
// Log lines that quote text from outside (the native side, a configuration) quote it
// through the engine's one clip (engine/core/log_quote.h): clipped, control characters
// escaped. Header-only: the fuzz programs build the parsers without the rest of the host.
#include <string>
#include <string_view>

#include "engine/core/log_quote.h"

namespace km::host {

inline constexpr size_t kLogQuoteBytes = km::kLogQuoteBytes;

inline std::string ClipForLog(std::string_view text) { return km::Quote(text); }

}  // namespace km::host
