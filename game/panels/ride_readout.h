#pragma once
// The texts of the ride display: speed, the level's name and number, checkpoints passed of
// those needed, and the distance ridden with its unit. Pure functions of the ride's values,
// so the display and its tests share one wording in both languages.
#include <string>

#include "game/locale/language.h"

namespace km::game::ride {

// The controller's distance counter grows by half the speed in km/h every 1/60 s frame;
// one metre takes 1/216 of a speed in km/h over 1/60 s, so 108 counter steps are a metre.
inline constexpr float kCounterPerMetre = 108.0f;

// Whole metres ridden for the controller's counter (never negative).
long long MetresRidden(float counter);

// "0 km/h" .. the rounded speed (reverse shown as its size).
std::string SpeedText(float kmh);
// "0 m", "1 m" ... below 1 km, then "1.0 km", "12.3 km" (whole tenths, never rounded up).
std::string DistanceText(float counter, Language lang);
// "Checkpoints 1/3" / "检查点 1/3"; passed is clamped to 0..needed.
std::string CheckpointText(int passed, int needed, Language lang);
// The level's name in the display: "Level 3 · Sunset Coast" / "第3关 · 日落海岸" in level
// mode, "Free ride" / "自由骑行" in free ride (mode 0). Ids outside 1..10 read as level 1.
std::string LevelTitle(int levelId, int mode, Language lang);
// The level id of a scene name: N for "LevelN" (1..10), 0 for any other scene (free ride).
int LevelOfScene(const std::string& sceneName);
// A ride's time as "1:05.32" (minutes, seconds, hundredths; never negative).
std::string RaceTime(double seconds);
// The win panel's rows: "Time 0:23.50" / "用时 0:23.50"; "Best 0:22.10" / "最佳 0:22.10",
// or "New best 0:23.50!" / "新纪录 0:23.50！" when this ride set it.
std::string RideTimeText(double seconds, Language lang);
std::string BestTimeText(double seconds, bool newBest, Language lang);
// The name alone ("Green Meadows"), for the level select and the outcome panels.
std::string LevelName(int levelId, Language lang);

}  // namespace km::game::ride
