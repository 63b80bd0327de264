// The bike shop and the garage through the real program: a bike bought and chosen in the
// shop is the one ridden and the one in use in the garage, and still after a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/program_run.h"

namespace {

using km::test::ProgramRun;
using km::test::RunProgramIn;

std::string Flow(const char* name) { return std::string(KM_TEST_DIR) + "/flows/" + name; }

TEST(ShopFlow, ABikeBoughtInTheShopIsRiddenAndInUseInTheGarageAfterARestart) {
  auto dir = std::filesystem::temp_directory_path() / ("km-shop-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ProgramRun first = RunProgramIn(dir.string(), "--lang en --scene MenuScene --script " + Flow("shop_bike.txt"));
  EXPECT_EQ(first.code, 0) << first.output;
  EXPECT_NE(first.output.find("scenario passed"), std::string::npos) << first.output;
  ProgramRun second =
      RunProgramIn(dir.string(), "--lang en --scene MenuScene --script " + Flow("shop_bike_again.txt"));
  EXPECT_EQ(second.code, 0) << second.output;
  EXPECT_NE(second.output.find("scenario passed"), std::string::npos) << second.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
