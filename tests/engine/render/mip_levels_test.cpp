// Mipmap levels made on the CPU: what each texel of a smaller level is, and that the levels
// are the driver's own (glGenerateMipmap's): the same bytes on the suite's software driver.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/render/gl_context.h"
#include "engine/render/mip_levels.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

// A picture of w x h (times layers) whose every channel is given by f(x, y, layer, channel).
template <class F>
std::vector<uint8_t> Picture(int w, int h, int layers, F f) {
  std::vector<uint8_t> p;
  for (int l = 0; l < layers; ++l)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 4; ++k) p.push_back(uint8_t(f(x, y, l, k)));
  return p;
}

TEST(MipLevels, EachTexelIsTheLookUpAtItsCentreInTheLevelAbove) {
  struct Case {
    const char* what;
    int w, h, layers;
    std::vector<uint8_t> in;  // the red channel only; the others are 255 - red
    std::vector<uint8_t> out;
  } cases[] = {
      {"2 x 2 of one value keeps it", 2, 2, 1, {90, 90, 90, 90}, {90}},
      {"2 x 2: halfway along each row, then halfway down, each step rounded", 2, 2, 1,
       {10, 20, 30, 41}, {26}},
      {"a half step rounds up", 2, 2, 1, {0, 0, 0, 1}, {1}},
      {"and up from below too", 2, 2, 1, {1, 0, 0, 0}, {1}},
      {"4 x 2: pairs side by side", 4, 2, 1, {0, 100, 200, 250, 0, 100, 200, 250}, {50, 225}},
      {"3 x 1: the middle texel alone", 3, 1, 1, {0, 90, 255}, {90}},
      {"5 x 1: three quarters from the 1st to the 2nd, a quarter from the 4th to the 5th", 5, 1, 1,
       {0, 100, 200, 40, 80}, {75, 50}},
      {"1 x 4: the width stays one", 1, 4, 1, {0, 10, 20, 40}, {5, 30}},
      {"two layers are not mixed", 2, 2, 2, {0, 0, 0, 0, 200, 200, 200, 200}, {0, 200}},
      {"1 x 1 stays itself", 1, 1, 1, {77}, {77}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> in;
    for (uint8_t r : c.in) in.insert(in.end(), {r, uint8_t(255 - r), uint8_t(255 - r), uint8_t(255 - r)});
    const std::vector<uint8_t> out = NextMipLevel(in, c.w, c.h, c.layers);
    ASSERT_EQ(out.size(), c.out.size() * 4) << c.what;
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_EQ(out[i * 4], c.out[i]) << c.what << ", texel " << i;
      // 255 - red in the other channels: each channel is filtered on its own, the same way.
      EXPECT_NEAR(out[i * 4 + 3], 255 - c.out[i], 1) << c.what << ", texel " << i;
    }
  }
}

TEST(MipLevels, LevelCountsAndABadPictureGivesAnEmptyLevel) {
  EXPECT_EQ(MipLevelCount(1, 1), 1);
  EXPECT_EQ(MipLevelCount(64, 64), 7);
  EXPECT_EQ(MipLevelCount(13, 7), 4);  // 13x7, 6x3, 3x1, 1x1
  EXPECT_EQ(MipLevelCount(1, 256), 9);
  // Fewer bytes than the size says: no read past them, the level comes back black.
  const std::vector<uint8_t> out = NextMipLevel(std::vector<uint8_t>(8, 255), 4, 4);
  ASSERT_EQ(out.size(), 16u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t v) { return v == 0; }));
}

class MipLevelsOnTheDriver : public test::OffscreenGlTest<16, 16> {
 protected:
  // Every level of the texture bound to the target, as the driver holds it.
  static std::vector<std::vector<uint8_t>> ReadLevels(GLenum target, int w, int h, int layers) {
    std::vector<std::vector<uint8_t>> levels;
    for (int l = 0, n = MipLevelCount(w, h); l < n; ++l) {
      levels.emplace_back(size_t(w) * size_t(h) * size_t(layers) * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(target, l, GL_RGBA, GL_UNSIGNED_BYTE, levels.back().data());
      w = std::max(1, w / 2), h = std::max(1, h / 2);
    }
    return levels;
  }
};

TEST_F(MipLevelsOnTheDriver, TheLevelsAreTheDriversOwn) {
  if (!epoxy_is_desktop_gl()) GTEST_SKIP() << "reading a texture back needs desktop GL";
  // Byte for byte on the software driver the pictures are made with; another driver filters
  // in its own steps.
  const int allowed =
      IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) ? 0 : 2;
  struct Case {
    GLenum target;
    int w, h, layers;
  } cases[] = {{GL_TEXTURE_2D, 64, 64, 1}, {GL_TEXTURE_2D, 13, 7, 1}, {GL_TEXTURE_2D, 1, 32, 1},
               {GL_TEXTURE_2D_ARRAY, 16, 16, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.layers);
    // Noise and hard edges: every tap of the filter counts.
    std::srand(7);
    const std::vector<uint8_t> base =
        Picture(c.w, c.h, c.layers, [](int x, int y, int l, int k) {
          return (x * 37 + y * 91 + l * 50 + k * 13) % 7 < 3 ? std::rand() % 256 : (x + y) % 2 * 255;
        });
    GLuint tex[2];
    glGenTextures(2, tex);
    auto define = [&](int level, int w, int h, const void* pixels) {
      if (c.target == GL_TEXTURE_2D)
        glTexImage2D(c.target, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
      else
        glTexImage3D(c.target, level, GL_RGBA8, w, h, c.layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    };
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(c.target, tex[0]);
    define(0, c.w, c.h, base.data());
    glGenerateMipmap(c.target);
    const auto driver = ReadLevels(c.target, c.w, c.h, c.layers);
    glBindTexture(c.target, tex[1]);
    define(0, c.w, c.h, base.data());
    std::vector<uint8_t> level = base;
    for (int l = 1, w = c.w, h = c.h, n = MipLevelCount(w, h); l < n; ++l) {
      level = NextMipLevel(level, w, h, c.layers);
      w = std::max(1, w / 2), h = std::max(1, h / 2);
      define(l, w, h, level.data());
    }
    const auto ours = ReadLevels(c.target, c.w, c.h, c.layers);
    glBindTexture(c.target, 0);
    glDeleteTextures(2, tex);
    ASSERT_EQ(driver.size(), ours.size());
    for (size_t l = 1; l < driver.size(); ++l) {
      int worst = 0;
      for (size_t i = 0; i < driver[l].size(); ++i) worst = std::max(worst, std::abs(driver[l][i] - ours[l][i]));
      EXPECT_LE(worst, allowed) << "level " << l;
    }
  }
}

}  // namespace
}  // namespace km
