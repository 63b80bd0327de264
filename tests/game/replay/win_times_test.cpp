// The win panel's times: the ride's and the level's best, in both languages, after a first
// win (a new best) and after a slower one (the best stays the first).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "game/locale/current_language.h"
#include "game/panels/ride_readout.h"
#include "game/panels/win_panel.h"
#include "game/replay/best_rides.h"
#include "tests/game/replay/replay_fixture.h"

namespace km::game::testing {
namespace {

TEST(WinTimes, TimesReadAsMinutesSecondsAndHundredths) {
  struct Case {
    double seconds;
    const char* time;
  } cases[] = {{0, "0:00.00"},      {23.5, "0:23.50"},  {59.994, "0:59.99"}, {59.999, "1:00.00"},
               {65.326, "1:05.33"}, {-3, "0:00.00"},    {NAN, "0:00.00"},    {1e9, "99:59.99"}};
  for (const Case& c : cases) EXPECT_EQ(ride::RaceTime(c.seconds), c.time) << c.seconds;
  EXPECT_EQ(ride::RideTimeText(23.5, Language::English), "Time 0:23.50");
  EXPECT_EQ(ride::RideTimeText(23.5, Language::Chinese), "用时 0:23.50");
  EXPECT_EQ(ride::BestTimeText(22.1, false, Language::English), "Best 0:22.10");
  EXPECT_EQ(ride::BestTimeText(22.1, false, Language::Chinese), "最佳 0:22.10");
  EXPECT_EQ(ride::BestTimeText(22.1, true, Language::English), "New best 0:22.10!");
  EXPECT_EQ(ride::BestTimeText(22.1, true, Language::Chinese), "新纪录 0:22.10！");
}

struct Shown {
  bool open = false;
  std::string ride, best;
};

// Rides Level1 on the autopilot after `wait` seconds still, then shows what the win panel says.
Shown WinAfter(const std::string& folder, double wait, Language lang, double* seconds) {
  RideWorld w;
  SetCurrentLanguage(lang);
  replay::BestRides::Of(w.engine).SetFolder(folder);
  w.Load("Level1");
  w.Seconds(wait);
  RideResult r = RideThrough(w, "Level1", 50);
  EXPECT_TRUE(r.won) << r.Describe();
  w.Seconds(2.5);  // the panel opens two seconds after the finish
  *seconds = *replay::BestRides::Of(w.engine).LastRideSeconds();
  Shown s;
  WinPanel* panel = UIManager::Instance().GetPanel<WinPanel>();
  if (!panel || !panel->entity().ActiveInHierarchy()) return s;
  s.open = true;
  if (Text* t = panel->rideTimeText.Get(); t && t->entity().ActiveInHierarchy()) s.ride = t->text;
  if (Text* t = panel->bestTimeText.Get(); t && t->entity().ActiveInHierarchy()) s.best = t->text;
  return s;
}

TEST(WinTimes, TheWinPanelShowsTheRidesTimeAndTheLevelsBest) {
  std::string dir = ::testing::TempDir() + "km-win-times-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  double first = 0, second = 0;
  Shown a = WinAfter(dir, 0, Language::English, &first);
  ASSERT_TRUE(a.open);
  EXPECT_EQ(a.ride, ride::RideTimeText(first, Language::English));
  EXPECT_EQ(a.best, ride::BestTimeText(first, true, Language::English));
  // Slower, in Chinese: the best is still the first ride's.
  Shown b = WinAfter(dir, 1.5, Language::Chinese, &second);
  ASSERT_TRUE(b.open);
  EXPECT_GT(second, first);
  EXPECT_EQ(b.ride, ride::RideTimeText(second, Language::Chinese));
  EXPECT_EQ(b.best, ride::BestTimeText(first, false, Language::Chinese));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace km::game::testing
