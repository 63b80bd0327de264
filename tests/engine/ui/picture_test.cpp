/*
 * Checks that pictures are found by a path without extension and that their pixel size can be read
 * and given to an image's rectangle. The first test needs only the files; the second uses a canvas
 * and also looks at the log.
 */
#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "tests/engine/ui/ui_fixture.h"

namespace km {
namespace {

TEST(UiPictures, GeneratedPicturesAreFoundWithTheirSizes) {
  struct Case {
    const char* path;
    int w, h;
  } cases[] = {
      {"Pictures/coin", 128, 128},         {"Pictures/energy", 128, 128},
      {"Pictures/lock", 128, 128},         {"Pictures/video", 128, 128},
      {"Pictures/tick", 128, 128},         {"Pictures/close", 128, 128},
      {"Pictures/arrow_left", 128, 128},   {"Pictures/arrow_right", 128, 128},
      {"Pictures/age_8", 128, 160},        {"Pictures/age_12", 128, 160},
      {"Pictures/age_16", 128, 160},       {"Pictures/age_18", 128, 160},
      {"Pictures/frame_panel", 256, 256},  {"Pictures/button_green", 320, 128},
      {"Pictures/button_orange", 320, 128},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Resources::FindFile(c.path, {".png"})) << c.path;
    // Zeros match no expected size, so a size left unset shows up as a failure too.
    int w = 0, h = 0;
    EXPECT_TRUE(PictureSize(c.path, w, h)) << c.path;
    EXPECT_EQ(w, c.w) << c.path;
    EXPECT_EQ(h, c.h) << c.path;
  }
}

using UiImage = uitest::UiFixture;

TEST_F(UiImage, NativeSizeFromThePictureOrUnchanged) {
  Entity* e = ImageBox("Icon", {100, 100}, {10, 10});
  auto* img = e->GetComponent<Image>();
  // The rectangle starts at 10 by 10, so 128 by 160 can only come from the picture.
  img->SetSprite({"Pictures/age_8"});
  img->SetNativeSize();
  EXPECT_EQ(e->GetComponent<UiRect>()->Size(), (Vec2{128, 160}));

  // Capture starts before the missing picture is set, so the warning is caught whichever of the
  // next two calls writes it. The rectangle must keep its last good size.
  LogCapture log;
  img->SetSprite({"Pictures/no_such_picture"});
  img->SetNativeSize();
  EXPECT_EQ(e->GetComponent<UiRect>()->Size(), (Vec2{128, 160}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Pictures/no_such_picture"));
}

}  // namespace
}  // namespace km
