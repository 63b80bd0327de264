// The software rasterizer's thread count: twice the cores on small machines, and a count the
// player set is kept.
#include "engine/render/raster_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace km {
namespace {

TEST(RasterThreads, TwiceTheCoresOnTwoToFourCoresAndTheDriversOwnElsewhere) {
  const struct {
    int cores, threads;
  } cases[] = {{0, 0}, {1, 0}, {2, 4}, {3, 6}, {4, 8}, {5, 0}, {16, 0}};
  for (const auto& c : cases) EXPECT_EQ(SoftwareRasterThreads(c.cores), c.threads) << c.cores << " cores";
}

// Runs `body` with this thread allowed on the first `cores` of its cores and LP_NUM_THREADS as
// given (unset for nullopt); both are put back after.
template <class Body>
void WithCoresAndSetting(int cores, std::optional<std::string> setting, Body body) {
  cpu_set_t saved, fewer;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  CPU_ZERO(&fewer);
  for (int i = 0, taken = 0; i < CPU_SETSIZE && taken < cores; ++i)
    if (CPU_ISSET(i, &saved)) CPU_SET(i, &fewer), ++taken;
  if (CPU_COUNT(&fewer) < cores) GTEST_SKIP() << "fewer than " << cores << " cores here";
  const char* old = std::getenv("LP_NUM_THREADS");
  const std::optional<std::string> before = old ? std::optional<std::string>(old) : std::nullopt;
  setting ? setenv("LP_NUM_THREADS", setting->c_str(), 1) : unsetenv("LP_NUM_THREADS");
  ASSERT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
  body();
  sched_setaffinity(0, sizeof saved, &saved);
  before ? setenv("LP_NUM_THREADS", before->c_str(), 1) : unsetenv("LP_NUM_THREADS");
}

TEST(RasterThreads, TheCountIsSetForTheCoresThisProcessMayUseUnlessThePlayerSetOne) {
  WithCoresAndSetting(2, std::nullopt, [] {
    ChooseSoftwareRasterThreads();
    const char* set = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set, "4");
  });
  WithCoresAndSetting(2, std::string("3"), [] {
    ChooseSoftwareRasterThreads();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3") << "the player's count is kept";
  });
}

}  // namespace
}  // namespace km
