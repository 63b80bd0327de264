// The seven-day sign-in over real calendar days: the stored keys, the coins of each slot,
// the markers a player sees, the make-up by video, the clock set back, the cycle after the
// seventh day and damaged stored values.
#include "game/rewards/sign_panel.h"

#include "tests/game/rewards/reward_fixture.h"

namespace km::game::testing {
namespace {

class SignIn : public RewardWorld {
 protected:
  SignPanel* OpenSign() {
    if (auto* p = UIManager::Instance().GetPanel<SignPanel>(); p && p->entity().ActiveInHierarchy()) {
      UIManager::Instance().HidePanel<SignPanel>();
      Tick(40);
    }
    return Shown<SignPanel>();
  }
  static Entity* Day(SignPanel* p, int n) { return p->checkInButtons[n - 1].Get(); }
  // What day n shows: 'm' not signed (child 3), 't' today (4), 's' signed (5), '-' none.
  static char Marker(SignPanel* p, int n) {
    Entity* d = Day(p, n);
    if (d->Child(5)->ActiveSelf()) return 's';
    if (d->Child(4)->ActiveSelf()) return 't';
    if (d->Child(3)->ActiveSelf()) return 'm';
    return '-';
  }
  static std::string Markers(SignPanel* p) {
    std::string s;
    for (int n = 1; n <= kSignSlots; ++n) s += Marker(p, n);
    return s;
  }
  static std::string Records() {
    std::string s;
    for (int i = 0; i < kSignSlots; ++i) s += std::to_string(Prefs::GetInt("CheckInRecord" + std::to_string(i), -1));
    return s;
  }
  // Presses today's sign button of day n and takes the tip; returns the tip's amount.
  std::string SignDay(SignPanel* p, int n) {
    Click(ButtonAt(p, "Form/Card/Day" + std::to_string(n) + "/Today/SignBtn"));
    Tick(30);
    return TakeTip();
  }
  void NextDay(int days = 1) { Clock::Set(Clock::Now().AddSeconds(86400.0 * days)); }
};

TEST_F(SignIn, TheFirstSignInStartsTheCycleAndASecondOnTheSameDayIsRefused) {
  auto* main = Shown<MainPanel>();
  store().SetCoins(50);
  auto* p = OpenSign();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Markers(p), "tmmmmmm");
  EXPECT_EQ(SignDay(p, 1), "200");
  EXPECT_EQ(store().Coins(), 250);
  EXPECT_EQ(Shows(main->coins), "250");  // the tip's get button refreshed the menu
  EXPECT_EQ(Prefs::GetString("checkDay"), "2026/12/24");
  EXPECT_EQ(Prefs::GetInt("checkDayCount"), 1);
  EXPECT_EQ(Records(), "2111111");
  EXPECT_EQ(Markers(p), "smmmmmm");
  // The same day again, even after reopening: only the tip.
  p = OpenSign();
  p->Sign(1);
  Tick(10);
  EXPECT_TRUE(Sent("ADShowAlert", "Signed in!"));
  EXPECT_EQ(store().Coins(), 250);
  EXPECT_EQ(Prefs::GetInt("checkDayCount"), 1);
}

// Seven days in a row from starts that cross a month end, a year end and a leap day, then
// the eighth day starting a new cycle.
TEST_F(SignIn, SevenDaysInARowGrantTheTableAndTheEighthStartsANewCycle) {
  const DateTime starts[] = {{2026, 12, 29, 9, 0, 0}, {2028, 2, 26, 23, 30, 0}, {2027, 2, 25, 0, 10, 0}};
  const char* coins[] = {"200", "400", "600", "700", "900", "1000", "5000"};
  for (const DateTime& start : starts) {
    SCOPED_TRACE(start.Format());
    Prefs::DeleteAll();
    Prefs::SetInt("FirstTestValue", 1);
    Clock::Set(start);
    store().SetCoins(0);
    const std::string first = ShortDate(start);
    for (int n = 1; n <= kSignSlots; ++n) {
      SCOPED_TRACE(n);
      auto* p = OpenSign();
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(Marker(p, n), 't');
      EXPECT_EQ(SignDay(p, n), coins[n - 1]);
      EXPECT_EQ(Prefs::GetString("checkDay"), first);
      EXPECT_EQ(Prefs::GetInt("checkDayCount"), n);
      NextDay();
    }
    EXPECT_EQ(store().Coins(), 8800);
    EXPECT_EQ(Records(), "2222222");
    // Day 8: a new cycle shows and the sign-in stores it.
    auto* p = OpenSign();
    EXPECT_EQ(Markers(p), "tmmmmmm");
    EXPECT_EQ(SignDay(p, 1), "200");
    EXPECT_EQ(store().Coins(), 9000);
    EXPECT_EQ(Prefs::GetString("checkDay"), ShortDate(Clock::Now()));
    EXPECT_EQ(Records(), "2111111");
    EXPECT_EQ(Prefs::GetInt("checkDayCount"), 8);
  }
}

TEST_F(SignIn, AMissedDayIsMadeUpOnlyByAWatchedVideo) {
  auto* p = OpenSign();
  SignDay(p, 1);
  NextDay(3);  // days 2 and 3 missed
  store().SetCoins(0);
  p = OpenSign();
  EXPECT_EQ(Markers(p), "smmtmmm");
  // Only the past days offer the make-up; later days do not.
  for (int n : {2, 3}) EXPECT_TRUE(Day(p, n)->Find("Missed/BuSignBtn")->ActiveSelf()) << n;
  for (int n : {5, 6, 7}) EXPECT_FALSE(Day(p, n)->Find("Missed/BuSignBtn")->ActiveSelf()) << n;
  EXPECT_EQ(SignDay(p, 4), "700");
  EXPECT_EQ(Prefs::GetInt("checkDayCount"), 2);

  sdk->SetVideoPolicy(game::VideoPolicy::Fail);
  Click(ButtonAt(p, "Form/Card/Day2/Missed/BuSignBtn"));
  Tick(60);
  EXPECT_TRUE(Sent("TestADShowVideo", "sign"));
  EXPECT_TRUE(Sent("ADShowAlert", "Only by watching the complete video can the endorsement be successful!"));
  EXPECT_EQ(store().Coins(), 700);
  EXPECT_EQ(Marker(p, 2), 'm');

  sdk->SetVideoPolicy(game::VideoPolicy::Succeed);
  Click(ButtonAt(p, "Form/Card/Day2/Missed/BuSignBtn"));
  Tick(60);
  EXPECT_EQ(TakeTip(), "400");
  EXPECT_EQ(store().Coins(), 1100);
  EXPECT_EQ(Marker(p, 2), 's');
  EXPECT_FALSE(Day(p, 2)->Find("Missed/BuSignBtn")->ActiveInHierarchy());
  EXPECT_EQ(Prefs::GetInt("checkDayCount"), 2);
  EXPECT_EQ(Records(), "2212111");
}

TEST_F(SignIn, TheClockSetBackKeepsWhatWasGrantedAndSignsNothingTwice) {
  auto* p = OpenSign();
  for (int n = 1; n <= 3; ++n) {
    p = OpenSign();
    SignDay(p, n);
    NextDay();
  }
  const int coins = store().Coins();
  ASSERT_EQ(coins, 1200);
  // Back to the second day: already signed.
  NextDay(-3 + 1);
  p = OpenSign();
  EXPECT_EQ(Marker(p, 2), 's');
  p->Sign(2);
  Tick(30);
  EXPECT_EQ(store().Coins(), coins);
  // Before the cycle's first day: the tip, no today marker, nothing changes.
  NextDay(-5);
  p = OpenSign();
  EXPECT_EQ(Markers(p).find('t'), std::string::npos);
  p->Sign(1);
  Tick(30);
  EXPECT_TRUE(Sent("ADShowAlert", "Signed in!"));
  EXPECT_EQ(store().Coins(), coins);
  EXPECT_EQ(Records().substr(0, 3), "222");
  EXPECT_EQ(Prefs::GetInt("checkDayCount"), 3);
  EXPECT_GE(log.Count("after today"), 1);
}

TEST_F(SignIn, DamagedStoredValuesAreRepairedWithALogLineAndNothingEarnedIsLost) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* logged;
    const char* markers;  // what the calendar then shows
  } cases[] = {
      {"a record holding 9", [] { Prefs::SetInt("CheckInRecord3", 9); }, "\"CheckInRecord3\" = 9", "sstmmmm"},
      {"a record that is not a number", [] { Prefs::SetString("CheckInRecord1", "two"); },
       "\"CheckInRecord1\" is not a whole number", "smtmmmm"},
      {"a count that is not a number", [] { Prefs::SetString("checkDayCount", "x"); },
       "\"checkDayCount\" is not a whole number", "sstmmmm"},
      {"a first day that is no date", [] { Prefs::SetString("checkDay", "2026/13/45"); }, "is no date",
       "tmmmmmm"},
      {"a first day in the future", [] { Prefs::SetString("checkDay", "2027/06/01"); }, "after today",
       "ssmmmmm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs::DeleteAll();
    Prefs::SetInt("FirstTestValue", 1);
    Clock::Set(DateTime{2026, 12, 24, 12, 0, 0});
    store().SetCoins(0);
    auto* p = OpenSign();
    SignDay(p, 1);
    NextDay();
    p = OpenSign();
    SignDay(p, 2);
    NextDay();
    ASSERT_EQ(store().Coins(), 600);
    c.damage();
    Prefs::Save();
    p = OpenSign();
    EXPECT_GE(log.Count(c.logged), 1);
    EXPECT_EQ(Markers(p), c.markers);
    EXPECT_EQ(store().Coins(), 600);  // nothing earned is taken back
  }
}

}  // namespace
}  // namespace km::game::testing
