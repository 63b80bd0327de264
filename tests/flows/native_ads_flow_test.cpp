// The stand-in's native ads reach the real program through its options: the icon ad of the
// main menu, the automatic video button, the channel's menu buttons and the full view.
#include <gtest/gtest.h>

#include <string>

#include "tests/program_run.h"

namespace {

TEST(NativeAdsFlow, TheOptionsBringTheAdsIntoTheMenu) {
  const std::string dir = std::string(KM_TEST_DIR) + "/flows/";
  km::test::ProgramRun r = km::test::RunProgram(
      "--native-ads all --auto-video 3 --scene MenuScene --lang en --script " + dir +
      "native_ads.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
}

TEST(NativeAdsFlow, AnUnknownFormIsAUsageError) {
  km::test::ProgramRun r = km::test::RunProgram("--native-ads big,banner --frames 1");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("no native-ad form 'banner'"), std::string::npos) << r.output;
}

}  // namespace
