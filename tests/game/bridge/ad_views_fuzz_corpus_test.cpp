// The stored inputs of the native-ad views' fuzz program (fuzz/corpus/nativeAdViews, its
// past crashes, and the record parser's inputs) played through the same harness the fuzz
// program runs (fuzz/native_ad_views.h): a headless engine with the real views, no
// network. None may break what the views promise; the seeds of each media form and icon
// variant show the harness really lays them out. The sanitizer tree runs this too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "fuzz/native_ad_views.h"

namespace km::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzzRoot = fs::path(KM_TEST_DIR).parent_path() / "fuzz";

std::string ReadInput(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AdViewsFuzzCorpus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(views.Ready()); }
  LogCapture quiet;  // the views log every record and refused download
  NativeAdViews views;
};

TEST_F(AdViewsFuzzCorpus, EveryStoredInputKeepsTheViewsPromises) {
  int inputs = 0;
  for (const char* target : {"nativeAdViews", "callNaviteData"})
    for (const char* kind : {"corpus", "crashes"})
      for (const auto& entry : fs::directory_iterator(kFuzzRoot / kind / target)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
        SCOPED_TRACE(entry.path().string());
        NativeAdViewsRun run = views.Run(ReadInput(entry.path()));
        for (const auto& p : run.problems) ADD_FAILURE() << p;
        ++inputs;
      }
  EXPECT_GT(inputs, 0);
}

// Each seed of a media form and icon variant, as the harness saw it: which view came up, as
// which group or icon, and that the canvas was filled and buttons pressed.
TEST_F(AdViewsFuzzCorpus, TheSeedsLayOutEachMediaFormAndIconVariant) {
  struct Case {
    const char* seed;
    std::vector<std::string> groups;  // the full view's active media groups (none: text only)
    bool miniIcon;                    // the icon view shows the mini icon (else the card)
  } cases[] = {
      {"form_big", {"image"}, false},   {"form_video", {"video"}, false},
      {"form_small", {"small"}, false}, {"form_three", {"three"}, false},
      {"form_text", {}, false},         {"icon_mini", {}, true},
      {"icon_card", {"small"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    NativeAdViewsRun run = views.Run(ReadInput(kFuzzRoot / "corpus" / "nativeAdViews" / c.seed));
    for (const auto& p : run.problems) ADD_FAILURE() << p;
    EXPECT_TRUE(run.fullShown);
    EXPECT_EQ(run.groups, c.groups);
    EXPECT_TRUE(run.iconShown);
    EXPECT_EQ(run.miniIcon, c.miniIcon);
    EXPECT_GT(run.canvasItems, 0u);
    EXPECT_GT(run.buttonsPressed, 0);
  }
  // A record with no ad brings neither view up, and the harness sees that too.
  NativeAdViewsRun none = views.Run(R"({"code":200,"adList":[]})");
  EXPECT_TRUE(none.problems.empty());
  EXPECT_FALSE(none.fullShown);
  EXPECT_FALSE(none.iconShown);
}

}  // namespace
}  // namespace km::fuzz
