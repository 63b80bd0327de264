#pragma once
// The keys of the store that belong to the older level menu alone (integers; a missing key
// reads as 0). No other part of the game reads or writes them.
namespace km::game::legacy_keys {

inline constexpr const char* kSecilen = "secilen";    // the selected bike, 1..4
inline constexpr const char* kIlkgiris = "ilkgiris";  // the first entry is done (1)
inline constexpr const char* kTilt = "tilt";          // steering: 1 tilt, 0 buttons
inline constexpr const char* kFree = "free";          // 1 while the free ride was chosen
inline constexpr const char* kPara = "para";          // the market's own currency
inline constexpr const char* kMarket2 = "market2";    // bike 2 bought (1)
inline constexpr const char* kMarket3 = "market3";
inline constexpr const char* kMarket4 = "market4";
// "1".."23": level k completed (1), which opens level k + 1. Read only.

}  // namespace km::game::legacy_keys
