/*
 * Checks how text is measured and broken into lines, first with the measurer and BreakLines alone,
 * then through a Text component. The fixed measurer gives each kind of glyph a set share of the
 * font size, so the expected widths can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/ui/text_measurer.h"
#include "tests/engine/ui/ui_fixture.h"

namespace km {
namespace {

TEST(UiText, FixedMeasurerByGlyphClass) {
  FixedTextMeasurer m;
  // Shares of the size: 0.5 for the small letter, 0.6 for the capital and the digit, 0.3 for the
  // space.
  EXPECT_FLOAT_EQ(m.LineWidth("aA1 ", 10), 5 + 6 + 6 + 3);
  EXPECT_FLOAT_EQ(m.LineWidth("确定", 20), 40);
  EXPECT_FLOAT_EQ(m.LineWidth("\xff", 10), 10) << "a bad byte measures as one wide mark";
}

TEST(UiText, BreakLines) {
  FixedTextMeasurer m;
  // At size 20 a small letter is 10 wide, so ten of them just fill a width of 100, and a wide
  // character is 20, so two fill 40. A line that fits exactly is not broken. Empty text, or a
  // newline at the end, still gives an empty line.
  struct Case {
    const char* text;
    float width;
    bool wrap;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\ntwo", 1000, true, {"one", "two"}},
      {"one\n", 1000, true, {"one", ""}},
      {"aaaa bbbb cccc", 100, true, {"aaaa bbbb", "cccc"}},  // 10 per glyph, 3 per space
      {"aaaa bbbb cccc", 100, false, {"aaaa bbbb cccc"}},
      {"aaaaaaaaaaaaaaa", 100, true, {"aaaaaaaaaa", "aaaaa"}},  // a word wider than the line
      {"确定取消开始", 40, true, {"确定", "取消", "开始"}},     // wide characters break anywhere
      {"", 100, true, {""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> out;
    BreakLines(c.text, 20, c.width, c.wrap, m, out);
    EXPECT_EQ(out, c.lines) << c.text;
  }
}

using UiTextComponent = uitest::UiFixture;

TEST_F(UiTextComponent, LinesFollowTheRectangleWidthAndMeasurer) {
  Entity* e = Box("Label", {500, 500}, {100, 50});
  auto* t = e->AddComponent<Text>();
  t->fontSize = 20;
  t->SetText("aaaa bbbb cccc");
  EXPECT_EQ(t->Lines().size(), 2u);
  // The widest line, "aaaa bbbb", counts: 80 for the letters and 6 for the space.
  EXPECT_FLOAT_EQ(t->PreferredWidth(), 20 * (0.5f * 8 + 0.3f));
  e->GetComponent<UiRect>()->SetWidth(1000);
  EXPECT_EQ(t->Lines().size(), 1u);

  struct Wide : TextMeasurer {
    float LineWidth(std::string_view s, int size) override { return float(s.size() * size) * 10; }
  };
  engine.Service<UiSystem>().SetTextMeasurer(std::make_shared<Wide>());
  t->fontSize = 21;  // a change of size lays out again with the new measurer
  // A word is 4 * 210 = 840 and fits in 1000; two with their space are 1890 and do not.
  EXPECT_EQ(t->Lines().size(), 3u);  // 210 a byte: one word a line
}

}  // namespace
}  // namespace km
