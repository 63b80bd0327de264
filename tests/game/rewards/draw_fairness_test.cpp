// The draws of the lucky wheel, the nine-grid and the lucky-bag events are fair: seeded runs
// of many thousand draws land within four standard deviations of each outcome's odds, and an
// outcome without a chance never comes up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "game/rewards/gird_panel.h"
#include "game/rewards/lucky_event.h"
#include "game/rewards/turn_panel.h"

namespace km::game {
namespace {

struct DrawCase {
  const char* name;
  int first;                  // the outcome odds[0] belongs to
  std::vector<double> odds;   // by outcome
  std::function<int(Random&)> draw;
};

std::vector<double> Even(int n) { return std::vector<double>(n, 1.0 / n); }

// The panel's draws until `k` boxes are open, each removing its box: the k-th box opened.
int KthBoxOpened(Random& random, int k) {
  std::vector<int> closed{0, 1, 2, 3, 4, 5, 6, 7, 8};
  int id = -1;
  for (int i = 0; i < k; ++i) {
    id = DrawGirdBox(closed, random);
    std::erase(closed, id);
  }
  return id;
}

TEST(DrawFairness, EveryDrawFollowsItsOdds) {
  std::vector<double> wheel = Even(7);
  wheel.push_back(0);  // segment 8 is never drawn
  const double third = 1.0 / 3;
  const DrawCase cases[] = {
      {"wheel segment", 1, wheel, [](Random& r) { return DrawWheelSegment(r); }},
      {"grid box, all nine closed", 0, Even(9),
       [](Random& r) { return DrawGirdBox({0, 1, 2, 3, 4, 5, 6, 7, 8}, r); }},
      {"grid box, boxes 1, 4 and 8 closed", 0, {0, third, 0, 0, third, 0, 0, 0, third},
       [](Random& r) { return DrawGirdBox({1, 4, 8}, r); }},
      {"grid, the fifth box opened", 0, Even(9), [](Random& r) { return KthBoxOpened(r, 5); }},
      {"grid, the last box opened", 0, Even(9), [](Random& r) { return KthBoxOpened(r, 9); }},
      {"lucky-bag prize", 0, Even(6), [](Random& r) { return DrawEventPrize(r); }},
  };
  const int n = 60000;
  for (const DrawCase& c : cases) {
    for (uint64_t seed : {1u, 77u, 2026u}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", seed " << seed);
      Random random(seed);
      std::vector<int> counts(c.odds.size(), 0);
      for (int i = 0; i < n; ++i) {
        const int outcome = c.draw(random) - c.first;
        ASSERT_GE(outcome, 0);
        ASSERT_LT(outcome, int(counts.size()));
        ++counts[outcome];
      }
      for (size_t o = 0; o < counts.size(); ++o) {
        const double p = c.odds[o];
        if (p == 0) {
          EXPECT_EQ(counts[o], 0) << "outcome " << o + c.first;
          continue;
        }
        const double sd = std::sqrt(n * p * (1 - p));
        EXPECT_NEAR(counts[o], n * p, 4 * sd) << "outcome " << o + c.first;
      }
    }
  }
}

TEST(DrawFairness, LuckyBagPrizesFollowTheirTable) {
  const EventPrize table[] = {{1, 100}, {2, 1}, {1, 200}, {2, 2}, {1, 300}, {2, 3}};
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(EventPrizeOf(r).kind, table[r].kind) << r;
    EXPECT_EQ(EventPrizeOf(r).amount, table[r].amount) << r;
  }
}

}  // namespace
}  // namespace km::game
