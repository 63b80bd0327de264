/*
 * Turns the argument list into one filled Options, or into the message of the first error met. The
 * parser walks the list once from left to right; an option that takes a value pulls it from the
 * following argument, and numbers pass a strict converter before they are range-checked and
 * stored. Rules that tie two options together are checked after the walk, so the order on the
 * command line does not matter to them. Help and version only set flags, which the caller has to
 * act on.
 */
#include "app/options.h"

#include <fmt/format.h>

#include "engine/core/log_quote.h"
#include "game/bridge/desktop_native_ads.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace km::app {

std::string UsageText() {
  return "usage: kestrel-moto [options]\n"
         "  --headless           run without a window (fixed 1/60 s frames)\n"
         "  --frames N           headless: stop after N frames\n"
         "  --script FILE        play a scenario script (see docs/automation.md)\n"
         "  --data-dir DIR       keep the player's progress under DIR\n"
         "  --lang zh|en         the language for this run, instead of the stored or the\n"
         "                       system's\n"
         "  --seed N             seed of the random source\n"
         "  --channel FILE       the publisher channel configuration (JSON)\n"
         "  --operate TYPE       the SDK stand-in offers this operate event at every chance\n"
         "                       (\"Lucky bag rain\" or \"Random props\")\n"
         "  --native-ads FORMS   the SDK stand-in answers native-ad placements with sample\n"
         "                       ads: big, video, small, three, text, big-jpeg (the full\n"
         "                       view), icon, icon-card (the icon view), comma-separated, or\n"
         "                       all; their pictures come from the game's assets over\n"
         "                       127.0.0.1\n"
         "  --auto-video SECONDS the SDK stand-in turns on the automatic video button, which\n"
         "                       comes back SECONDS after each video\n"
         "  --scene NAME         start in this scene of the build list; besides the game's\n"
         "                       own flow: LegacyMenu (the older level menu and its bike\n"
         "                       market), TruckScene (a truck to drive with W A S D and\n"
         "                       Space), OnFootScene (the on-foot mode: the runner's\n"
         "                       course and the gun shop)\n"
         "  --replay FILE        play a recorded ride and check it ends as recorded\n"
         "  --screenshot FILE    save a picture of the screen (with --at)\n"
         "  --at SECONDS         when to take the screenshot\n"
         "  --offscreen          draw without a display\n"
         "  --size WxH           the window's size for this run (offscreen too)\n"
         "  --show-fps           show the frame rate, frame time and draw calls (F3)\n"
         "  --assets DIR[:DIR]   read the game's data from these folders (a development\n"
         "                       tree); also KESTREL_MOTO_ASSETS\n"
         "  --verbose            print every log line, the sound driver's too\n"
         "  --quiet              print errors only (the log file keeps everything)\n"
         "  --help, --version\n";
}

namespace {
// Succeeds only when digits were read up to the string's end and the number fits: "12" passes,
// "12x" and "" fail. out can be written on failure too, so callers read it only after a true
// result.
bool ToInt(const std::string& s, long long& out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
  // earlier call would make a good number fail.
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  // For an empty string end already points at the terminator, as it does after a full parse, so
  // emptiness needs its own test.
  return !s.empty() && *end == '\0' && errno != ERANGE;
}
bool ToDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod also accepts "inf" and "nan" and turns 1e999 into infinity. Callers rely on the finite
  // test: a NaN would slip through a check such as "< 0".
  return !s.empty() && *end == '\0' && std::isfinite(out);
}
}  // namespace

// A failure returns at once with an empty optional and its message, so a half-filled o never
// reaches the caller. When an option with a value is repeated, the last one wins.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop's own ++i then steps past it. The next argument is taken
    // whatever it looks like: in "--frames -5" the -5 reaches the number check instead of being
    // read as an option. At the end of the list it returns false and leaves out alone.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--offscreen") {
      o.offscreen = true;
    } else if (a == "--verbose" || a == "-v") {
      o.verbose = true;
    } else if (a == "--quiet" || a == "-q") {
      o.quiet = true;
    } else if (a == "--size") {
      long long w = 0, h = 0;
      size_t x = std::string::npos;
      // The order matters: x must be found before the substrings are cut. "1280x720" splits at 4
      // into 1280 and 720; "1280x720x2" fails because the second part "720x2" does not end after
      // its digits.
      bool ok = value(v) && (x = v.find('x')) != std::string::npos && ToInt(v.substr(0, x), w) &&
                ToInt(v.substr(x + 1), h) && w >= 240 && h >= 240 && w <= 7680 && h <= 7680;
      if (!ok) return {{}, "--size needs WIDTHxHEIGHT, each 240 to 7680 (1280x720)"};
      o.width = int(w), o.height = int(h);
    } else if (a == "--show-fps") {
      o.showFps = true;
    } else if (a == "--assets") {
      if (!value(o.assetDir) || o.assetDir.empty()) return {{}, "--assets needs a directory"};
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument later in the list still ends in an error.
      o.showHelp = true;
    } else if (a == "--version") {
      o.showVersion = true;
    } else if (a == "--frames") {
      long long n;
      // n has no value until ToInt has run; the short-circuit keeps it from being read when the
      // value is missing. The default -1 cannot be given by hand.
      if (!value(v) || !ToInt(v, n) || n < 0) return {{}, "--frames needs a whole number >= 0"};
      o.frames = n;
    } else if (a == "--script") {
      if (!value(o.script) || o.script.empty()) return {{}, "--script needs a file"};
    } else if (a == "--data-dir") {
      if (!value(o.dataDir) || o.dataDir.empty()) return {{}, "--data-dir needs a directory"};
    } else if (a == "--lang") {
      if (!value(o.lang) || (o.lang != "zh" && o.lang != "en"))
        return {{}, "--lang must be zh or en"};
    } else if (a == "--seed") {
      long long n;
      if (!value(v) || !ToInt(v, n) || n < 0) return {{}, "--seed needs a whole number >= 0"};
      // n is not negative here, so the cast keeps its value; the largest seed that can be given is
      // that of a signed 64-bit number.
      o.seed = uint64_t(n);
    } else if (a == "--channel") {
      if (!value(o.channelFile) || o.channelFile.empty()) return {{}, "--channel needs a file"};
    } else if (a == "--operate") {
      if (!value(o.operate) || o.operate.empty())
        return {{}, "--operate needs an event type (\"Lucky bag rain\" or \"Random props\")"};
    } else if (a == "--native-ads") {
      std::string error;
      if (!value(v)) return {{}, "--native-ads needs FORM[,FORM...] or all"};
      auto forms = game::ParseNativeAdForms(v, error);
      if (!forms) return {{}, "--native-ads: " + error};
      o.nativeAds = std::move(*forms);
    } else if (a == "--auto-video") {
      long long n;
      // The upper limit also makes the narrowing to int below lossless. 0 is a valid delay,
      // distinct from the default -1 for none.
      if (!value(v) || !ToInt(v, n) || n < 0 || n > 86400)
        return {{}, "--auto-video needs a whole number of seconds, 0 to 86400"};
      o.autoVideo = int(n);
    } else if (a == "--scene") {
      if (!value(o.scene) || o.scene.empty()) return {{}, "--scene needs a scene name"};
    } else if (a == "--replay") {
      if (!value(o.replay) || o.replay.empty()) return {{}, "--replay needs a replay file"};
    } else if (a == "--screenshot") {
      if (!value(o.screenshot) || o.screenshot.empty()) return {{}, "--screenshot needs a file"};
    } else if (a == "--at") {
      if (!value(v) || !ToDouble(v, o.screenshotAt) || o.screenshotAt < 0)
        return {{}, "--at needs a number of seconds >= 0"};
    } else {
      return {{}, fmt::format("unknown argument '{}'", Quote(a))};
    }
  }
  // Tested after the loop because either flag may come first.
  if (o.verbose && o.quiet) return {{}, "--verbose and --quiet exclude each other"};
  // A headless run draws nothing, so it would wait for its picture for ever.
  if (o.headless && !o.screenshot.empty())
    return {{}, "--screenshot needs a window: a headless run draws nothing (use --offscreen "
                "without --headless)"};
  // screenshotAt starts at -1 and the parser accepts no negative time, so >= 0 means --at was
  // given, "--at 0" included.
  if (o.screenshotAt >= 0 && o.screenshot.empty()) return {{}, "--at goes with --screenshot FILE"};
  return {o, ""};
}

}  // namespace km::app
