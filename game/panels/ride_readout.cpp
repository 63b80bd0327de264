/*
 * Turns ride values into short English or Chinese texts without keeping any state. The time rows
 * share RaceTime and the level texts share ValidId, so limits on times and ids are set in one
 * place. LevelOfScene goes the other way and reads a level id out of a scene name.
 */
#include "game/panels/ride_readout.h"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

namespace km::game::ride {
namespace {

struct Names {
  const char* en;
  const char* cn;
};
// One name per level, after its theme: countryside (1-3), coast at sunset (4-5),
// desert (6-7), city at night (8-10).
constexpr Names kLevelNames[10] = {
    {"Green Meadows", "绿色草原"}, {"Hay Bale Hills", "草垛山丘"}, {"Farm Loop", "农场环道"},
    {"Sunset Coast", "日落海岸"},  {"Cliff Road", "悬崖公路"},     {"Dune Run", "沙丘飞驰"},
    {"Canyon Pass", "峡谷关口"},   {"Neon Streets", "霓虹街道"},   {"Harbour Lights", "港湾灯火"},
    {"Midnight Circuit", "午夜赛道"},
};

// Falling back to 1 keeps the index ValidId(id) - 1 inside the ten names.
int ValidId(int id) { return id >= 1 && id <= 10 ? id : 1; }

}  // namespace

long long MetresRidden(float counter) {
  if (!(counter > 0)) return 0;  // also NaN
  // The small addition keeps a quotient that lands just under a whole number from losing a metre.
  // A counter of 323 gives 2 metres, 324 gives 3.
  return (long long)std::floor(double(counter) / kCounterPerMetre + 1e-9);
}

std::string SpeedText(float kmh) {
  // Infinity and NaN have no usable rounded integer, so they become 0 first. A speed of -12.6
  // reads 13 km/h.
  if (!std::isfinite(kmh)) kmh = 0;
  return fmt::format("{} km/h", (long long)std::lround(std::fabs(kmh)));
}

std::string DistanceText(float counter, Language lang) {
  (void)lang;  // metres and kilometres read alike in both languages
  long long m = MetresRidden(counter);
  if (m < 1000) return fmt::format("{} m", m);
  // Integer division cuts the tenths: 12399 m gives 12 and 399 / 100 = 3, so "12.3 km".
  return fmt::format("{}.{} km", m / 1000, (m % 1000) / 100);
}

std::string CheckpointText(int passed, int needed, Language lang) {
  // needed is raised to 0 before it serves as the upper limit for passed: 5 of 3 reads 3/3, and 2
  // of -1 reads 0/0.
  if (needed < 0) needed = 0;
  if (passed < 0) passed = 0;
  if (passed > needed) passed = needed;
  return lang == Language::Chinese ? fmt::format("检查点 {}/{}", passed, needed)
                                   : fmt::format("Checkpoints {}/{}", passed, needed);
}

std::string RaceTime(double seconds) {
  if (!(seconds > 0)) seconds = 0;  // also NaN
  // The cap reads 99:59.99, so minutes never need a third digit.
  if (seconds > 5999.99) seconds = 5999.99;
  // Rounded to hundredths once, so 59.999 s reads 1:00.00 and never 0:60.00.
  const long long cs = std::llround(seconds * 100);
  // 65.32 s is 6532 hundredths: 1 minute, 532 / 100 = 5 seconds and 32 left, so "1:05.32".
  return fmt::format("{}:{:02}.{:02}", cs / 6000, (cs % 6000) / 100, cs % 100);
}

std::string RideTimeText(double seconds, Language lang) {
  return lang == Language::Chinese ? "用时 " + RaceTime(seconds) : "Time " + RaceTime(seconds);
}

std::string BestTimeText(double seconds, bool newBest, Language lang) {
  if (newBest)
    return lang == Language::Chinese ? "新纪录 " + RaceTime(seconds) + "！" : "New best " + RaceTime(seconds) + "!";
  return lang == Language::Chinese ? "最佳 " + RaceTime(seconds) : "Best " + RaceTime(seconds);
}

int LevelOfScene(const std::string& sceneName) {
  constexpr std::string_view kPrefix = "Level";
  if (sceneName.size() <= kPrefix.size() || sceneName.compare(0, kPrefix.size(), kPrefix) != 0)
    return 0;
  int id = 0;
  for (size_t i = kPrefix.size(); i < sceneName.size(); ++i) {
    char c = sceneName[i];
    // Testing id before the next digit is added stops long numbers before they can overflow.
    // "Level11" and "Level100" get through the loop and fail the final range test; "Level07" reads
    // as 7.
    if (c < '0' || c > '9' || id > 10) return 0;
    id = id * 10 + (c - '0');
  }
  return id >= 1 && id <= 10 ? id : 0;
}

std::string LevelName(int levelId, Language lang) {
  const Names& n = kLevelNames[ValidId(levelId) - 1];
  return lang == Language::Chinese ? n.cn : n.en;
}

std::string LevelTitle(int levelId, int mode, Language lang) {
  // Free ride is decided first, so levelId plays no part in it.
  if (mode == 0) return lang == Language::Chinese ? "自由骑行" : "Free ride";
  int id = ValidId(levelId);
  return lang == Language::Chinese ? fmt::format("第{}关 · {}", id, LevelName(id, lang))
                                   : fmt::format("Level {} · {}", id, LevelName(id, lang));
}

}  // namespace km::game::ride
