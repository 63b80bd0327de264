// Texts are drawn as their inked parts only: FindInk's rectangles cover every pixel that is
// not clear, trimmed to the ink, cut only at gaps between words and lines; and a text drawn
// that way leaves every screen pixel exactly as drawing its whole picture did.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/font.h"
#include "engine/render/picture_ink.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

// Rows of '#' (ink: white at half alpha) and '.' (clear); 'w' is white with zero alpha,
// which premultiplied is clear too.
PixelImage Picture(const std::vector<std::string>& rows) {
  PixelImage p;
  p.height = int(rows.size());
  p.width = rows.empty() ? 0 : int(rows[0].size());
  for (const std::string& row : rows)
    for (char c : row) {
      const uint8_t v = c == '.' ? 0 : 255, a = c == '#' ? 128 : 0;
      p.rgba.insert(p.rgba.end(), {v, v, v, a});
    }
  return p;
}

std::string Describe(const std::vector<InkRect>& rects) {
  std::string s;
  for (const InkRect& r : rects)
    s += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
         std::to_string(r.h) + ") ";
  return s.empty() ? "none" : s;
}

TEST(PictureInk, RectanglesAreTrimmedAndCutOnlyAtWideGaps) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<InkRect> want;  // with a gap of 4
  } cases[] = {
      {"no ink at all", {"....", "wwww"}, {}},
      {"one pixel", {".....", "..#..", "....."}, {{2, 1, 1, 1}}},
      {"letters 3 apart stay one", {"#...#", "#...#"}, {{0, 0, 5, 2}}},
      {"words 4 apart are two, each trimmed to its rows",
       {"#....#", "#.....", "#....."},
       {{0, 0, 1, 3}, {5, 0, 1, 1}}},
      {"lines apart are cut", {"##..", "....", "....", "....", "....", ".###"},
       {{0, 0, 2, 1}, {1, 5, 3, 1}}},
      {"close lines stay one band", {"##..", "....", ".###"}, {{0, 0, 4, 3}}},
      {"white at zero alpha is clear", {"wwww", "w#ww", "wwww"}, {{1, 1, 1, 1}}},
  };
  std::vector<InkRect> got;
  for (const Case& c : cases) {
    FindInk(Picture(c.rows), got, 4);
    EXPECT_EQ(Describe(got), Describe(c.want)) << c.what;
  }
}

TEST(PictureInk, EveryInkedPixelIsCoveredOnceAndEveryEdgeTouchesInk) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 12);
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
    for (auto& row : rows)
      for (char& c : row) c = rng() % 7 == 0 ? '#' : '.';
    const PixelImage p = Picture(rows);
    std::vector<InkRect> ink;
    FindInk(p, ink);
    std::vector<int> covered(size_t(w * h), 0);
    for (const InkRect& r : ink) {
      ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h);
      bool top = false, bottom = false, left = false, right = false;
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
          ++covered[size_t(y * w + x)];
          const bool inked = rows[size_t(y)][size_t(x)] == '#';
          top |= inked && y == r.y, bottom |= inked && y == r.y + r.h - 1;
          left |= inked && x == r.x, right |= inked && x == r.x + r.w - 1;
        }
      EXPECT_TRUE(top && bottom && left && right) << "round " << round << ": not trimmed " << Describe({r});
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int c = covered[size_t(y * w + x)];
        if (rows[size_t(y)][size_t(x)] == '#') EXPECT_EQ(c, 1) << "round " << round << " at " << x << "," << y;
        else EXPECT_LE(c, 1) << "round " << round << " at " << x << "," << y;
      }
  }
}

constexpr int kW = 320, kH = 120;

class TextInk : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Fonts::Shared().Available());
    auto* cam = engine_.CreateEntity("Camera")->AddComponent<Camera>();
    cam->clear = "color";
    cam->clearColor = {0.3f, 0.5f, 0.7f, 1};
    renderer_->AddCanvasDrawer(0, [this](CanvasDrawList& list) {
      list.Rect({0, 0, 160, kH}, {0.9f, 0.2f, 0.1f, 0.5f});  // a translucent panel under part
      if (asPicture_) list.Image(where_, "Runtime/text", tint_);
      else list.Text(where_, text_, size_, tint_, CanvasTextAlign::Left, CanvasTextVAlign::Bottom, wrap_);
    });
  }
  std::string text_;
  int size_ = 20;
  bool wrap_ = false, asPicture_ = false;
  PixelRect where_;
  Color tint_{1.0f, 0.85f, 0.3f, 0.8f};
};

// The text's whole picture, drawn as a picture at the same whole pixels, is what every text
// was before it was cut to its ink: the two must agree in every pixel.
TEST_F(TextInk, InkedPartsGiveTheWholePicturesPixels) {
  struct Case {
    const char* text;
    int size;
    bool wrap;
  } cases[] = {
      {"70 km/h", 28, false},
      {"Checkpoints 0/2", 18, false},
      {"W, A, S, D for controls, CTRL for lean back, SPACE for brake", 14, true},
      {"第 1 关 · 绿色草地", 20, false},
  };
  for (const Case& c : cases) {
    text_ = c.text, size_ = c.size, wrap_ = c.wrap;
    const int wrapWidth = c.wrap ? 230 : 0;
    PixelImage picture;
    ASSERT_TRUE(Fonts::Shared().Render(text_, size_, wrapWidth, picture));
    where_ = {13, 7, c.wrap ? 230.0f : float(picture.width), float(picture.height)};
    asPicture_ = false;
    const PixelImage asText = Draw();
    EXPECT_EQ(renderer_->LastFrame().uiDraws, 2) << c.text << ": the panel and one draw of the text";
    renderer_->SetImage("Runtime/text", picture);
    where_.w = float(picture.width);
    asPicture_ = true;
    const PixelImage whole = Draw();
    int differ = 0, inked = 0;
    for (size_t i = 0; i < whole.rgba.size(); ++i) differ += asText.rgba[i] != whole.rgba[i];
    for (size_t i = 3; i < picture.rgba.size(); i += 4) inked += picture.rgba[i] != 0;
    EXPECT_GT(inked, 20) << c.text << ": the text has ink";
    EXPECT_EQ(differ, 0) << c.text;
  }
}

}  // namespace
}  // namespace km
