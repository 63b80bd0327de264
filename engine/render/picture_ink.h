#pragma once
// The inked parts of a picture: a few rectangles that together hold every pixel that is not
// fully clear. The canvas draws a text as these instead of its whole rectangle, so the clear
// pixels around and between its words (most of a text's rectangle, all of a wrapped text's
// empty line ends) are never shaded or blended: a software rasterizer pays for each one.
#include <vector>

#include "engine/render/renderer.h"

namespace km {

// In picture pixels, rows counted from the top of the picture.
struct InkRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Clear runs narrower than this (between letters) stay inside one rectangle: a rectangle
// more costs a few clear pixels' worth of setting up, so only the gaps between words and
// lines are worth a cut.
constexpr int kInkGap = 4;

// Fills `out` (emptied first; its room is kept) with disjoint rectangles, each trimmed to its
// ink, covering every pixel whose alpha is above zero. A picture without ink gives none.
void FindInk(const PixelImage& picture, std::vector<InkRect>& out, int gap = kInkGap);

}  // namespace km
