// The font set keeps one face per weight and moves it between sizes: whatever size was asked
// for before, a text must measure and draw as it does at its own size.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/render/font.h"

namespace km {
namespace {

struct Look {
  TextSize size;
  int lineHeight = 0;
  PixelImage pixels;
};

Look LookAt(const std::string& text, int px, bool bold) {
  Fonts& fonts = Fonts::Shared();
  Look l;
  l.size = fonts.Measure(text, px, 0, bold);
  l.lineHeight = fonts.LineHeight(px);
  EXPECT_TRUE(fonts.Render(text, px, 0, l.pixels, bold)) << px << (bold ? " bold" : "");
  return l;
}

TEST(FontSizes, EachSizeMeasuresAndDrawsTheSameWhateverSizeCameBefore) {
  ASSERT_FALSE(Fonts::FindFontFile().empty()) << "fonts-wqy-microhei is needed";
  ASSERT_TRUE(Fonts::Shared().Available());
  const std::string text = "Kestrel 摩托 42";
  const int sizes[] = {15, 22, 40, 72};
  // First in rising sizes, regular then bold.
  std::map<std::pair<int, bool>, Look> first;
  for (bool bold : {false, true})
    for (int px : sizes) first[{px, bold}] = LookAt(text, px, bold);

  for (bool bold : {false, true})
    for (size_t i = 1; i < std::size(sizes); ++i) {
      const Look &smaller = first[{sizes[i - 1], bold}], &bigger = first[{sizes[i], bold}];
      EXPECT_GT(bigger.size.width, smaller.size.width) << sizes[i] << (bold ? " bold" : "");
      EXPECT_GT(bigger.size.height, smaller.size.height) << sizes[i];
      EXPECT_GT(bigger.lineHeight, smaller.lineHeight) << sizes[i];
    }
  for (int px : sizes) {
    const Look &regular = first[{px, false}], &bold = first[{px, true}];
    EXPECT_GE(bold.size.width, regular.size.width) << px;
    EXPECT_NE(bold.pixels.rgba, regular.pixels.rgba) << px << " bold looks bold";
  }

  // Then jumping between sizes and weights: each answer is the one its size gave first.
  const std::vector<std::pair<int, bool>> jumps = {{72, false}, {15, true},  {40, false}, {15, false},
                                                   {72, true},  {22, false}, {40, true},  {22, true}};
  for (const auto& [px, bold] : jumps) {
    const Look again = LookAt(text, px, bold);
    const Look& was = first[std::make_pair(px, bold)];
    EXPECT_EQ(std::tie(again.size.width, again.size.height), std::tie(was.size.width, was.size.height))
        << px << (bold ? " bold" : "");
    EXPECT_EQ(again.lineHeight, was.lineHeight) << px;
    EXPECT_EQ(again.pixels.width, was.pixels.width) << px;
    EXPECT_EQ(again.pixels.rgba, was.pixels.rgba) << px << (bold ? " bold" : "") << " draws the same";
  }

  // Wrapped text after a size change wraps at the new size: more lines in the same width.
  const std::string words = "Ride to the finish before the clock runs out";
  const TextSize small = Fonts::Shared().Measure(words, 15, 200);
  const TextSize big = Fonts::Shared().Measure(words, 40, 200);
  EXPECT_LE(big.width, 200);
  EXPECT_GT(big.height, small.height * 2);
}

}  // namespace
}  // namespace km
