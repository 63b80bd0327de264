/*
 * Records a frame's UI drawing as a flat list of items, each carrying the clip and alpha in force
 * when it was added. Shapes and text go through Add, which stamps that state from the two stacks,
 * so pushes affect later items only and the list can be read without replaying them. Clear starts
 * a new frame but leaves the item storage in place for reuse.
 */
#include "engine/render/canvas.h"

#include <algorithm>

namespace km {

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  // Rectangles that do not meet give a size of zero, never a negative one: x 0..10 against 20..25
  // yields x = 20, w = 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void CanvasDrawList::Clear() {
  count_ = 0;
  // Dropping both stacks keeps an unmatched push from leaking into the next frame.
  clips_.clear();
  alpha_.clear();
}

CanvasItem& CanvasDrawList::Add(CanvasItem::Kind kind, PixelRect r, Color c) {
  // Slots past count_ are left from earlier frames, and the vector grows only when they run out.
  // Growth can move the items, so the returned reference holds only until the next Add.
  if (count_ == items_.size()) items_.emplace_back();
  CanvasItem& it = items_[count_++];
  // The strings are moved out before the reset and put back empty, so the slot returns to its
  // defaults without giving up their buffers.
  std::string texture = std::move(it.texture), text = std::move(it.text);
  it = CanvasItem{};
  texture.clear();
  text.clear();
  it.texture = std::move(texture);
  it.text = std::move(text);
  it.kind = kind;
  it.rect = r;
  it.color = c;
  it.color.a *= CurrentAlpha();
  if (!clips_.empty()) it.clipped = true, it.clip = clips_.back();
  return it;
}

void CanvasDrawList::Rect(PixelRect r, Color c) {
  if (r.Empty() || c.a * CurrentAlpha() <= 0) return;
  Add(CanvasItem::Kind::Quad, r, c);
}

void CanvasDrawList::Image(PixelRect r, const std::string& texture, Color c, Vec4 uv) {
  if (r.Empty() || c.a * CurrentAlpha() <= 0) return;
  CanvasItem& it = Add(CanvasItem::Kind::Quad, r, c);
  it.texture = texture;
  it.uv = uv;
}

void CanvasDrawList::TurnedImage(const Vec2 (&corners)[4], const std::string& texture, Color c,
                                 Vec4 uv) {
  if (c.a * CurrentAlpha() <= 0) return;
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& p : corners)
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  // For a turned quad, rect is only the box around its corners.
  CanvasItem& it = Add(CanvasItem::Kind::Quad, {x0, y0, x1 - x0, y1 - y0}, c);
  it.texture = texture;
  it.uv = uv;
  it.turned = true;
  for (int i = 0; i < 4; ++i) it.corners[i] = corners[i];
}

void CanvasDrawList::NineSlice(PixelRect r, const std::string& texture, Vec4 border,
                               Vec2 textureSize, Color c, float scale) {
  if (r.Empty() || textureSize.x <= 0 || textureSize.y <= 0) return;
  // Screen border widths, shrunk when the rectangle is smaller than both borders together.
  float l = border.x * scale, b = border.y * scale, rr = border.z * scale, t = border.w * scale;
  // With borders of 20 each in a width of 30, k is 0.75: both become 15 and the middle column, now
  // zero wide, is skipped.
  if (l + rr > r.w && l + rr > 0) { float k = r.w / (l + rr); l *= k; rr *= k; }
  if (b + t > r.h && b + t > 0) { float k = r.h / (b + t); b *= k; t *= k; }
  const float xs[4] = {r.x, r.x + l, r.x + r.w - rr, r.x + r.w};
  const float ys[4] = {r.y, r.y + b, r.y + r.h - t, r.y + r.h};
  // Texture cuts use the unscaled border, so a shrunken frame squeezes its corners rather than
  // cropping them. A border of 8 in a 32-pixel picture cuts at 0.25 and 0.75.
  const float us[4] = {0, border.x / textureSize.x, 1 - border.z / textureSize.x, 1};
  // v runs from the top of the picture; ys run from the bottom of the screen.
  const float vs[4] = {1, 1 - border.y / textureSize.y, border.w / textureSize.y, 0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      PixelRect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (cell.Empty()) continue;
      Image(cell, texture, c, {us[i], vs[j + 1], us[i + 1], vs[j]});
    }
}

void CanvasDrawList::Text(PixelRect r, const std::string& text, int fontSize, Color c,
                          CanvasTextAlign align, CanvasTextVAlign valign, bool wrap, bool bold) {
  if (text.empty() || fontSize <= 0 || c.a * CurrentAlpha() <= 0) return;
  CanvasItem& it = Add(CanvasItem::Kind::Text, r, c);
  it.text = text;
  it.fontSize = fontSize;
  it.align = align;
  it.valign = valign;
  it.wrap = wrap;
  it.bold = bold;
}

void CanvasDrawList::PushClip(PixelRect r) {
  // Storing the intersection means the top entry alone is the full clip.
  clips_.push_back(clips_.empty() ? r : clips_.back().Intersect(r));
}
void CanvasDrawList::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}
void CanvasDrawList::PushAlpha(float alpha) {
  // The stack holds running products: 0.5 inside 0.5 stores 0.25. Clamping stops a group from
  // brightening its parent.
  alpha_.push_back(CurrentAlpha() * std::clamp(alpha, 0.0f, 1.0f));
}
void CanvasDrawList::PopAlpha() {
  if (!alpha_.empty()) alpha_.pop_back();
}

}  // namespace km
