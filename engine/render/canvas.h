#pragma once
// What the UI canvas draws this frame, in order: solid rectangles, pictures, nine-slice
// frames and text, with clipping rectangles (scroll areas) and alpha groups. The UI module
// and the overlays fill it from their canvas drawers; the drawing backend draws it over the
// 3D view. Pixels from the bottom left of the screen.
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace km {

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  PixelRect Intersect(const PixelRect& o) const;
};

enum class CanvasTextAlign { Left, Center, Right };
enum class CanvasTextVAlign { Top, Middle, Bottom };

struct CanvasItem {
  enum class Kind { Quad, Text } kind = Kind::Quad;
  PixelRect rect;
  Color color = Color::White();  // alpha already multiplied by the alpha groups
  std::string texture;           // resource path or a dynamic picture name; empty: solid
  Vec4 uv{0, 0, 1, 1};           // u0, v0, u1, v1 (v from the top of the picture)
  bool clipped = false;
  PixelRect clip;
  // Quads turned with their element: the screen corners (lower left, upper left, upper
  // right, lower right) replace `rect`.
  bool turned = false;
  Vec2 corners[4];
  // Text only.
  std::string text;
  int fontSize = 24;
  CanvasTextAlign align = CanvasTextAlign::Left;
  CanvasTextVAlign valign = CanvasTextVAlign::Middle;
  bool wrap = false;
  bool bold = false;
};

class CanvasDrawList {
 public:
  void Clear();
  void Rect(PixelRect r, Color c);
  void Image(PixelRect r, const std::string& texture, Color c = Color::White(),
             Vec4 uv = {0, 0, 1, 1});
  // A stretchable frame: `border` is left, bottom, right, top in picture pixels; `scale`
  // maps them to screen pixels. The picture size comes from the drawing backend.
  // A quad on four screen corners (lower left, upper left, upper right, lower right).
  void TurnedImage(const Vec2 (&corners)[4], const std::string& texture, Color c,
                   Vec4 uv = {0, 0, 1, 1});
  void NineSlice(PixelRect r, const std::string& texture, Vec4 border, Vec2 textureSize,
                 Color c = Color::White(), float scale = 1);
  void Text(PixelRect r, const std::string& text, int fontSize, Color c,
            CanvasTextAlign align = CanvasTextAlign::Center, CanvasTextVAlign valign = CanvasTextVAlign::Middle,
            bool wrap = false, bool bold = false);
  // Later items are cut to the rectangle (intersected with the enclosing clip).
  void PushClip(PixelRect r);
  void PopClip();
  // Later items' alpha is multiplied by `alpha` (nested groups multiply).
  void PushAlpha(float alpha);
  void PopAlpha();
  float CurrentAlpha() const { return alpha_.empty() ? 1.0f : alpha_.back(); }

  std::span<const CanvasItem> Items() const { return {items_.data(), count_}; }

 private:
  CanvasItem& Add(CanvasItem::Kind kind, PixelRect r, Color c);
  // Kept between frames with their strings' room: a frame's list costs no allocation.
  std::vector<CanvasItem> items_;
  size_t count_ = 0;
  std::vector<PixelRect> clips_;
  std::vector<float> alpha_;
};

}  // namespace km
