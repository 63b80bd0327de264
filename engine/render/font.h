#pragma once
// Text through SDL2_ttf with WenQuanYi Micro Hei (Chinese and Latin), found through
// fontconfig. Measuring needs no window, so headless layout uses the same numbers.
#include <memory>
#include <string>

#include "engine/render/renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace km {

struct TextSize {
  int width = 0, height = 0;
};

class Fonts {
 public:
  // The process-wide font set (opened on first use).
  static Fonts& Shared();
  ~Fonts();

  // The font file fontconfig gives for the family query; empty (with a logged error
  // naming the query and the package) when the font is missing.
  static std::string FindFontFile(const std::string& query = kQuery);
  static constexpr const char* kQuery = "WenQuanYi Micro Hei";

  bool Available();
  // The size of one line of text, or of text wrapped at `wrapWidth` pixels (> 0).
  TextSize Measure(const std::string& utf8, int pixelSize, int wrapWidth = 0, bool bold = false);
  int LineHeight(int pixelSize);
  // White text with coverage in alpha; false when no font is available or on bad text.
  bool Render(const std::string& utf8, int pixelSize, int wrapWidth, PixelImage& out,
              bool bold = false);

 private:
  Fonts() = default;
  // One open face per weight (bold is SDL_ttf's emboldened style of the same face), set to
  // the size asked for. A face of the CJK font holds ~210 KB of its tables, and the game
  // draws a dozen sizes; texts are measured and drawn when they change, so a size change
  // (which empties the face's glyph cache) is rare.
  TTF_Font* FontOfSize(int pixelSize, bool bold = false);
  struct Face {
    TTF_Font* font = nullptr;
    int size = 0;
  };
  bool tried_ = false;
  std::string file_;
  Face faces_[2];  // regular, bold
};

}  // namespace km
