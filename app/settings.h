#pragma once
// The settings a desktop player expects, kept in the store next to the game's own (the
// volumes "MusicValue" and "SoundValue" belong to the audio manager):
//   "WindowFullscreen"  int 0/1     (F11 or Alt+Enter toggles and stores it)
//   "WindowWidth", "WindowHeight"   the window's last size
//   "AntiAliasing"      int 0, 2, 4 or 8: multisample anti-aliasing samples (0 off)
//   "VSync"             int 0/1: frames follow the display's refresh
//   "Language"          string "zh", "en" or "" (the system's); --lang wins for one run
//   "RenderScale"       float 0, or 0.5 to 1: the share of the window's width and height the
//                       3D view is drawn at (the UI always at full size); 0 lets the game
//                       choose (full size, lowered on a software driver while frames lag)
//   "ShadowMapSize"     int 0, or 256, 512, 1024, 2048, 4096: the sun's shadow map side;
//                       0 picks by driver (1024 on a software rasterizer, 2048 otherwise)
// A stored value out of range is a logged error and reads as the default.
#include <string>

namespace km::app {

inline constexpr const char* kPrefAntiAliasing = "AntiAliasing";
inline constexpr const char* kPrefVsync = "VSync";
inline constexpr const char* kPrefLanguage = "Language";
inline constexpr const char* kPrefRenderScale = "RenderScale";
inline constexpr const char* kPrefShadowMapSize = "ShadowMapSize";

inline constexpr int kDefaultAntiAliasing = 4;

struct DesktopSettings {
  int antiAliasing = kDefaultAntiAliasing;  // samples, 0 off
  bool vsync = true;
  std::string language;  // "zh", "en", "" for the system's
  float renderScale = 0;   // 0: the game chooses
  int shadowMapSize = 0;   // 0: by driver
};

// Reads the settings from the store. With `storeMissing` (a window run) the missing ones
// are stored with their defaults, so the store shows every setting a player can change.
DesktopSettings LoadDesktopSettings(bool storeMissing);

}  // namespace km::app
