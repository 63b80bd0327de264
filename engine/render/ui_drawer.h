#pragma once
// Draws engine/ui's canvases (images, texts, alpha groups, clipping) through the drawing
// service's canvas, and gives the UI the real font's text measurer.
#include <memory>

#include "engine/ui/text_measurer.h"

namespace km {

class Engine;

// Text widths from WenQuanYi Micro Hei through SDL2_ttf; the fixed stand-in's numbers when
// the font is missing (so layout still works, logged once by the font).
class FontTextMeasurer : public TextMeasurer {
 public:
  float LineWidth(std::string_view utf8, int fontSize) override;
  float LineHeight(int fontSize) override;

 private:
  FixedTextMeasurer fallback_;
};

// Adds the UI drawer (canvas order 0) and, when the font is there, the font measurer.
void InstallUiDrawing(Engine& engine);

}  // namespace km
