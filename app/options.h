#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace km::app {

struct Options {
  bool headless = false;
  long long frames = -1;  // headless: stop after this many frames (-1: run until quit)
  std::string script;
  std::string dataDir;  // empty: $XDG_DATA_HOME/kestrel-moto
  std::string lang;     // "", "zh" or "en"
  uint64_t seed = 1;
  std::string channelFile;
  // --operate: the desktop SDK answers every "onReqOperate" with this operate event type
  // ("Lucky bag rain", "Random props"); empty: it offers none.
  std::string operate;
  // The desktop SDK's native-ad samples answering the native placements and the icon request
  // (--native-ads FORM[,FORM...] or all); empty: none.
  std::vector<std::string> nativeAds;
  int autoVideo = -1;  // --auto-video SECONDS: the automatic video button after start; -1 none
  std::string scene;  // the first scene; empty: build position 0
  std::string screenshot;
  std::string replay;  // --replay: a recorded ride to play back and check (docs/replays.md)
  double screenshotAt = -1;
  bool offscreen = false;
  int width = 0, height = 0;  // --size: the window (or offscreen picture) for this run; 0: stored
  double frameTime = 1.0 / 60.0;
  // The console: verbose shows every line (and what the sound driver said), quiet only errors;
  // by default a window run shows warnings and errors, a headless run every info line too.
  bool verbose = false;
  bool quiet = false;
  bool showFps = false;   // the frame-rate read-out from the start (F3 toggles it)
  std::string assetDir;   // the asset folders to read, ':'-separated; empty: found (assets.h)
  bool showHelp = false;
  bool showVersion = false;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace km::app
