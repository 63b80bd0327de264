// The frame-rate read-out: what it says after half a second of frames, and what it draws.
#include "app/frame_readout.h"

#include <gtest/gtest.h>

namespace km::app {
namespace {

TEST(FrameReadout, SaysTheRateTheWorstFrameAndTheDrawCalls) {
  FrameReadout r;
  FrameStats stats;
  stats.drawCalls = 142;
  stats.triangles = 36500;
  // Hidden: it measures and draws nothing.
  r.AddFrame(1.0 / 60, stats);
  CanvasDrawList hidden;
  r.Draw(hidden, 1280, 720);
  EXPECT_TRUE(hidden.Items().empty());

  r.SetShown(true);
  // 59 frames of 1/60 s and one of 1/30 s: 61/60 s in 60 frames.
  for (int i = 0; i < 59; ++i) r.AddFrame(1.0 / 60, stats);
  EXPECT_EQ(r.Text(), "");  // not a second yet
  r.AddFrame(1.0 / 30, stats);
  EXPECT_EQ(r.Text(), "59 fps  16.9 ms (worst 33.3)  142 draw calls  36k triangles");

  CanvasDrawList list;
  r.Draw(list, 1280, 720);
  ASSERT_EQ(list.Items().size(), 2u);
  const CanvasItem& text = list.Items()[1];
  EXPECT_EQ(text.kind, CanvasItem::Kind::Text);
  EXPECT_EQ(text.text, r.Text());
  // In the top left corner, inside the screen.
  EXPECT_LT(text.rect.x, 40);
  EXPECT_GT(text.rect.y + text.rect.h, 720 - 60);
  EXPECT_LE(text.rect.y + text.rect.h, 720);

  // Shown again later: a fresh measure, not the old figure.
  r.Toggle();
  r.Toggle();
  EXPECT_EQ(r.Text(), "");
}

}  // namespace
}  // namespace km::app
