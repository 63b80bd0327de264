// The progress store, the first run, the energy refill step with its countdown, and the
// cost of a ride, with the wall clock set by the test.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/energy_refill.h"

namespace km::game {
namespace {

const DateTime kNoon{2026, 5, 1, 12, 0, 0};

// Records every commit, so a test can see that a change was saved at once.
struct RecordingBackend : PrefsBackend {
  std::vector<std::map<std::string, std::optional<PrefValue>>>* commits;
  explicit RecordingBackend(decltype(commits) c) : commits(c) {}
  std::map<std::string, PrefValue> LoadAll() override { return {}; }
  bool Commit(const std::map<std::string, std::optional<PrefValue>>& changes, bool) override {
    commits->push_back(changes);
    return true;
  }
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::UseMemory();
    Clock::Set(kNoon);
  }
  void TearDown() override {
    Clock::UseSystem();
    Prefs::UseMemory();
  }
  // A new run: a new engine, whose progress store reads again from Prefs.
  void NewRun() {
    engine_.reset();
    engine_.emplace();
  }
  BrawnManager& store() { return BrawnManager::Instance(); }
  std::optional<Engine> engine_{std::in_place};
  LogCapture log;
};

TEST_F(ProgressTest, AFreshStoreAndTheFirstRun) {
  EXPECT_EQ(store().Coins(), 0);
  EXPECT_EQ(store().Brawns(), 0);
  EXPECT_EQ(store().tempLevelId, 1);
  EXPECT_EQ(store().tempModeId, 0);
  EXPECT_FALSE(store().IsGetPack());
  EXPECT_FLOAT_EQ(store().Sensitivity(), 0.1f);
  // With no stamp stored the current time is read, and kept only in memory.
  EXPECT_EQ(store().GetBrawnsTime(), "2026/05/01 12:00:00");
  EXPECT_FALSE(Prefs::HasKey("TestBrawnsTime"));

  NewRun();
  Clock::Set(kNoon.AddSeconds(0.75));
  EXPECT_TRUE(InitFirstRun(store(), Clock::Now()));
  EXPECT_EQ(store().Brawns(), 10);
  EXPECT_EQ(store().Coins(), 0);
  EXPECT_EQ(store().Levels(), 1);
  EXPECT_FLOAT_EQ(store().Sensitivity(), 4.0f);
  EXPECT_EQ(Prefs::GetString("TestBrawnsTime"), "2026/05/01 12:00:00") << "whole seconds";
  EXPECT_EQ(Prefs::GetInt("FirstTestValue"), 1);
  EXPECT_FALSE(CountdownVisible(store()));

  // Only once per installation.
  store().SetBrawns(3);
  EXPECT_FALSE(InitFirstRun(store(), Clock::Now()));
  EXPECT_EQ(store().Brawns(), 3);
  // A marker that went missing runs it again.
  Prefs::DeleteKey("FirstTestValue");
  EXPECT_TRUE(InitFirstRun(store(), Clock::Now()));
  EXPECT_EQ(store().Brawns(), 10);
}

TEST_F(ProgressTest, EveryChangeIsSavedAtOnce) {
  std::vector<std::map<std::string, std::optional<PrefValue>>> commits;
  Prefs::Open(std::make_unique<RecordingBackend>(&commits));
  store().AddCoins(5000);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0].at("TestCoins"), PrefValue(5000));
  store().DelCoins(200);
  store().AddBrawns(2);
  store().SetGetBrawnsTime("2026/05/01 12:00:00");
  store().NextLevel();
  store().GetPack();
  store().SetSensitivity(3);
  EXPECT_EQ(commits.size(), 7u);
  EXPECT_EQ(Prefs::GetInt("TestCoins"), 4800);
  EXPECT_EQ(Prefs::GetInt("TestBrawns"), 2);
  EXPECT_EQ(Prefs::GetInt("TestPackGetState"), 1);
  EXPECT_TRUE(store().IsGetPack());
}

TEST_F(ProgressTest, CachesFollowTheirNotReadYetValues) {
  Prefs::SetInt("TestCoins", 40);
  Prefs::SetInt("TestBrawns", 4);
  Prefs::SetInt("TestLevels", 1);
  EXPECT_EQ(store().Coins(), 40);
  EXPECT_EQ(store().Brawns(), 4);
  EXPECT_EQ(store().Levels(), 1);
  // Another writer changes the store: only the level count, cached as 1, is read again.
  Prefs::SetInt("TestCoins", 99);
  Prefs::SetInt("TestBrawns", 9);
  Prefs::SetInt("TestLevels", 3);
  EXPECT_EQ(store().Coins(), 40);
  EXPECT_EQ(store().Brawns(), 4);
  EXPECT_EQ(store().Levels(), 3);
  Prefs::SetInt("TestLevels", 5);
  EXPECT_EQ(store().Levels(), 3);
}

TEST_F(ProgressTest, ValuesOfTheWrongTypeReadAsDefaults) {
  Prefs::SetString("TestCoins", "lots");
  Prefs::SetFloat("TestBrawns", 3.5f);
  Prefs::SetInt("TestBrawnsTime", 17);
  Prefs::SetString("TestLevels", "7");
  Prefs::SetString("TestSensitivity", "fast");
  Prefs::SetString("TestPackGetState", "1");
  Prefs::SetString("FirstTestValue", "1");
  EXPECT_EQ(store().Coins(), 0);
  EXPECT_EQ(store().Brawns(), 0);
  EXPECT_EQ(store().GetBrawnsTime(), "2026/05/01 12:00:00");
  EXPECT_EQ(store().Levels(), 0);
  EXPECT_FLOAT_EQ(store().Sensitivity(), 0.1f);
  EXPECT_FALSE(store().IsGetPack());
  EXPECT_TRUE(InitFirstRun(store(), Clock::Now())) << "a marker of the wrong type reads as unset";
}

TEST_F(ProgressTest, SensitivityLevelsAndEnergyRules) {
  struct {
    float in, stored;
  } sens[] = {{0, 0.1f}, {-3, 0.1f}, {std::nanf(""), 0.1f}, {2.5f, 2.5f}};
  for (auto c : sens) {
    store().SetSensitivity(c.in);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("TestSensitivity", -1), c.stored) << c.in;
    EXPECT_FLOAT_EQ(store().Sensitivity(), c.stored) << c.in;
  }
  store().ChangeSensitivity(0);
  EXPECT_FLOAT_EQ(store().Sensitivity(), 0.1f);
  Prefs::SetFloat("TestSensitivity", -1);
  EXPECT_FLOAT_EQ(store().Sensitivity(), 0.1f) << "a stored value <= 0 reads as 0.1";

  store().SetLevels(10);
  store().NextLevel();
  EXPECT_EQ(store().Levels(), 11) << "no cap";
  store().ToMaxLevel();
  EXPECT_EQ(store().Levels(), 10);

  store().SetBrawns(8);
  store().AddBrawnByTime(3);
  EXPECT_EQ(store().Brawns(), 8) << "an overshooting refill adds nothing";
  store().AddBrawnByTime(2);
  EXPECT_EQ(store().Brawns(), 10);
  store().AddBrawns(2);
  EXPECT_EQ(store().Brawns(), 12) << "rewards have no cap";

  // Balances stop at the ends of the integer range instead of wrapping round.
  store().SetCoins(std::numeric_limits<int>::max() - 1);
  store().AddCoins(5);
  EXPECT_EQ(store().Coins(), std::numeric_limits<int>::max());
  store().SetCoins(-5);
  store().DelCoins(std::numeric_limits<int>::max());
  EXPECT_EQ(store().Coins(), std::numeric_limits<int>::min());
}

TEST_F(ProgressTest, RefillStep) {
  struct Case {
    const char* what;
    int energy;
    double stampAge;  // seconds from the stamp to now; negative: the clock went back
    int energyAfter;
    bool refilled;
    const char* countdown;  // "" when the label is not set this frame
    bool visibleAfter;
  } cases[] = {
      {"9, 301 s", 9, 301, 10, true, "04:59", false},
      {"9, exactly 300 s", 9, 300, 9, false, "05:00", true},
      // A refill due past the cap fills up to it: more waiting never gives less energy.
      {"5, one hour: 12 due, filled up to the cap", 5, 3600, 10, true, "05:00", false},
      {"0, a day away", 0, 86400, 10, true, "05:00", false},
      {"9, 20 minutes: 4 due, one fits", 9, 1200, 10, true, "05:00", false},
      {"5, 25 minutes", 5, 1500, 10, true, "05:00", false},
      {"12 after a reward", 12, 100, 12, false, "", false},
      {"12 after a reward, 400 s", 12, 400, 12, true, "", false},
      {"clock set back 2 minutes", 7, -120, 7, false, "07:00", true},
      {"299.5 s", 9, 299.5, 9, false, "00:01", true},
      {"just written", 3, 0, 3, false, "05:00", true},
  };
  for (const auto& c : cases) {
    NewRun();
    Prefs::UseMemory();
    store().SetBrawns(c.energy);
    store().SetGetBrawnsTime(kNoon.Format());
    const DateTime now = kNoon.AddSeconds(c.stampAge);
    RefillStep step = EnergyRefillStep(store(), now);
    EXPECT_EQ(store().Brawns(), c.energyAfter) << c.what;
    EXPECT_EQ(step.refilled, c.refilled) << c.what;
    EXPECT_EQ(step.countdownSet, c.countdown[0] != 0) << c.what;
    EXPECT_EQ(step.countdown, c.countdown) << c.what;
    EXPECT_EQ(CountdownVisible(store()), c.visibleAfter) << c.what;
    const std::string stamp = c.refilled ? now.Format() : kNoon.Format();
    EXPECT_EQ(Prefs::GetString("TestBrawnsTime"), stamp) << c.what;
    EXPECT_EQ(store().GetBrawnsTime(), stamp) << c.what;
  }
}

TEST_F(ProgressTest, ClockSetBackDelaysTheNextUnitUntilTheStampIsPassed) {
  store().SetBrawns(7);
  const std::string stamp = kNoon.AddSeconds(120).Format();  // two minutes ahead of now
  store().SetGetBrawnsTime(stamp);
  DateTime now = kNoon;
  for (double t : {0.0, 60.0, 300.0, 420.0}) {
    RefillStep step = EnergyRefillStep(store(), now.AddSeconds(t));
    EXPECT_FALSE(step.refilled) << t;
    EXPECT_EQ(store().Brawns(), 7) << t;
  }
  EXPECT_EQ(EnergyRefillStep(store(), now.AddSeconds(0)).countdown, "07:00");
  RefillStep step = EnergyRefillStep(store(), now.AddSeconds(421));
  EXPECT_TRUE(step.refilled);
  EXPECT_EQ(store().Brawns(), 8);
}

// With no stamp stored yet, the step's own clock is the current time: the wall clock of the
// process (a day off here) has no say, so the step runs alone with the time it is given.
TEST_F(ProgressTest, AMissingStampReadsAsTheStepsOwnNow) {
  Clock::Set(kNoon.AddSeconds(-86400));
  store().SetBrawns(4);
  const DateTime now = kNoon.AddSeconds(0.5);
  RefillStep step = EnergyRefillStep(store(), now);
  EXPECT_FALSE(step.refilled);
  EXPECT_EQ(step.countdown, "05:00");
  EXPECT_EQ(store().Brawns(), 4);
  EXPECT_EQ(store().GetBrawnsTime(), "2026/05/01 12:00:00");
  EXPECT_FALSE(Prefs::HasKey("TestBrawnsTime")) << "read, not written";
  // That reading is kept: five minutes and a second later a unit comes due.
  step = EnergyRefillStep(store(), kNoon.AddSeconds(301));
  EXPECT_TRUE(step.refilled);
  EXPECT_EQ(store().Brawns(), 5);
}

TEST_F(ProgressTest, ForegroundRefillOneUnitEveryFiveMinutes) {
  std::vector<std::map<std::string, std::optional<PrefValue>>> commits;
  Prefs::Open(std::make_unique<RecordingBackend>(&commits));
  InitFirstRun(store(), kNoon);
  store().SetBrawns(8);  // spending leaves the stamp alone
  commits.clear();
  int refills = 0;
  for (int frame = 1; frame <= 60 * 700; ++frame) {  // 700 s at 60 frames a second
    DateTime now = kNoon.AddSeconds(frame / 60.0);
    if (EnergyRefillStep(store(), now).refilled) ++refills;
  }
  EXPECT_EQ(refills, 2);
  EXPECT_EQ(store().Brawns(), 10);
  // The store is written only when a unit comes due: energy and stamp, twice.
  ASSERT_EQ(commits.size(), 4u);
  EXPECT_EQ(commits[0].count("TestBrawns"), 1u);
  EXPECT_EQ(commits[1].at("TestBrawnsTime"), PrefValue(std::string("2026/05/01 12:05:00")));
}

TEST_F(ProgressTest, AStampThatDoesNotParseCountsAsNowAndIsRewritten) {
  for (const char* bad : {"garbage", "5/1/2026 12:00:00 PM", "2026/13/45 99:00:00", ""}) {
    NewRun();
    Prefs::UseMemory();
    log.Clear();
    store().SetBrawns(4);
    Prefs::SetString("TestBrawnsTime", bad);
    RefillStep step = EnergyRefillStep(store(), kNoon);
    EXPECT_FALSE(step.refilled) << bad;
    EXPECT_EQ(step.countdown, "05:00") << bad;
    EXPECT_EQ(store().Brawns(), 4) << bad;
    if (bad[0]) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "体力恢复时间无法识别")) << bad;
      EXPECT_EQ(Prefs::GetString("TestBrawnsTime"), "2026/05/01 12:00:00") << bad;
    }
  }
}

TEST_F(ProgressTest, CountdownText) {
  struct {
    long long s;
    const char* text;
  } cases[] = {{300, "05:00"}, {1, "00:01"},   {59, "00:59"},
               {61, "01:01"},  {599, "09:59"}, {6000, "100:00"}};
  for (auto c : cases) EXPECT_EQ(CountdownText(c.s), c.text) << c.s;
}

TEST_F(ProgressTest, TheCostOfARide) {
  Engine engine;
  engine.SetBuildList({"MenuScene", "LoadScene"});
  int offers = 0;
  store().SetBrawns(0);
  EXPECT_FALSE(EnterRide(store(), [&] { ++offers; }));
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(store().Brawns(), 0);
  engine.Frame(1.0 / 60);
  EXPECT_NE(engine.ActiveScene().Name(), "LoadScene");

  store().SetBrawns(2);
  const std::string stamp = store().GetBrawnsTime();
  EXPECT_TRUE(EnterRide(store(), [&] { ++offers; }));
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(store().Brawns(), 1);
  EXPECT_EQ(Prefs::GetInt("TestBrawns"), 1);
  EXPECT_EQ(store().GetBrawnsTime(), stamp);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.ActiveScene().Name(), "LoadScene");

  // No loading scene to go to: nothing is spent.
  engine.SetBuildList({"MenuScene"});
  EXPECT_FALSE(EnterRide(store(), [&] { ++offers; }));
  EXPECT_EQ(store().Brawns(), 1);
}

}  // namespace
}  // namespace km::game
