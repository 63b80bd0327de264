/*
 * Reads the desktop settings one after another, each through the same steps: store the default if
 * asked and the key is missing, read the value, then accept it or log an error. A refused value
 * leaves the member at its initial value in DesktopSettings, so the result holds only accepted
 * values or defaults.
 */
#include "app/settings.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/store/prefs.h"

namespace km::app {

DesktopSettings LoadDesktopSettings(bool storeMissing) {
  DesktopSettings s;
  // HasKey keeps a value the player already stored from being overwritten. Without storeMissing
  // nothing is written, and the default passed to GetInt stands in.
  if (storeMissing && !Prefs::HasKey(kPrefAntiAliasing)) Prefs::SetInt(kPrefAntiAliasing, kDefaultAntiAliasing);
  int samples = Prefs::GetInt(kPrefAntiAliasing, kDefaultAntiAliasing);
  if (samples == 0 || samples == 2 || samples == 4 || samples == 8) {
    s.antiAliasing = samples;
  } else {
    // A stored 3 ends here: the result stays at 4 samples, while the store keeps the 3 and the
    // error returns at the next load.
    Log::Error(fmt::format("settings: '{}' = {} is not 0, 2, 4 or 8; using {}", kPrefAntiAliasing,
                           samples, kDefaultAntiAliasing));
  }
  if (storeMissing && !Prefs::HasKey(kPrefVsync)) Prefs::SetInt(kPrefVsync, 1);
  int vsync = Prefs::GetInt(kPrefVsync, 1);
  if (vsync == 0 || vsync == 1) {
    s.vsync = vsync == 1;
  } else {
    Log::Error(fmt::format("settings: '{}' = {} is not 0 or 1; vsync stays on", kPrefVsync, vsync));
  }
  if (storeMissing && !Prefs::HasKey(kPrefLanguage)) Prefs::SetString(kPrefLanguage, "");
  std::string lang = Prefs::GetString(kPrefLanguage, "");
  if (lang.empty() || lang == "zh" || lang == "en") {
    s.language = lang;
  } else {
    // Cut to 40 bytes so that a very long stored string cannot flood the log.
    Log::Error(fmt::format("settings: '{}' = '{}' is not zh or en; using the system's language",
                           kPrefLanguage, lang.substr(0, 40)));
  }
  if (storeMissing && !Prefs::HasKey(kPrefRenderScale)) Prefs::SetFloat(kPrefRenderScale, 0);
  float scale = Prefs::GetFloat(kPrefRenderScale, 0);
  // A NaN fails these comparisons too and so ends in the error branch.
  if (scale == 0 || (scale >= 0.5f && scale <= 1)) {
    s.renderScale = scale;
  } else {
    Log::Error(fmt::format("settings: '{}' = {} is not 0 or between 0.5 and 1; the game chooses",
                           kPrefRenderScale, scale));
  }
  if (storeMissing && !Prefs::HasKey(kPrefShadowMapSize)) Prefs::SetInt(kPrefShadowMapSize, 0);
  int shadow = Prefs::GetInt(kPrefShadowMapSize, 0);
  if (shadow == 0 || shadow == 256 || shadow == 512 || shadow == 1024 || shadow == 2048 ||
      shadow == 4096) {
    s.shadowMapSize = shadow;
  } else {
    Log::Error(fmt::format(
        "settings: '{}' = {} is not 0, 256, 512, 1024, 2048 or 4096; picked by the driver",
        kPrefShadowMapSize, shadow));
  }
  return s;
}

}  // namespace km::app
