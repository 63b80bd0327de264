#pragma once
// The settings a desktop player expects, kept in the store next to the game's own (the
// volumes "MusicValue" and "SoundValue" belong to the audio manager):
//   "WindowFullscreen"  int 0/1     (F11 or Alt+Enter toggles and stores it)
//   "WindowWidth", "WindowHeight"   the window's last size
//   "AntiAliasing"      int 0, 2, 4 or 8: multisample anti-aliasing samples (0 off)
//   "VSync"             int 0/1: frames follow the display's refresh
//   "Language"          string "zh", "en" or "" (the system's); --lang wins for one run
// A stored value out of range is a logged error and reads as the default.
#include <string>

namespace km::app {

inline constexpr const char* kPrefAntiAliasing = "AntiAliasing";
inline constexpr const char* kPrefVsync = "VSync";
inline constexpr const char* kPrefLanguage = "Language";

inline constexpr int kDefaultAntiAliasing = 4;

struct DesktopSettings {
  int antiAliasing = kDefaultAntiAliasing;  // samples, 0 off
  bool vsync = true;
  std::string language;  // "zh", "en", "" for the system's
};

// Reads the settings from the store. With `storeMissing` (a window run) the missing ones
// are stored with their defaults, so the store shows every setting a player can change.
DesktopSettings LoadDesktopSettings(bool storeMissing);

}  // namespace km::app
