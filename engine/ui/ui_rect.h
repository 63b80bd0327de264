#pragma once
// The rectangle of a UI element, laid out inside its parent's rectangle.
//
// Anchors (0..1 of the parent's rectangle) fix a reference box in the parent; the element's
// corners sit at `offsetMin` / `offsetMax` (canvas units) from the anchor box's corners. The
// stored form is the usual one: `anchoredPosition` is where the pivot sits relative to the
// anchors' pivot point, `sizeDelta` is how much larger than the anchor box the element is.
// The entity's Transform adds on top: its local position is an extra offset (canvas units),
// its scale and its rotation about z act around the pivot. That is what panel animations
// move and scale.
//
// The layout pass (UiSystem) writes the results read by drawing and ray casting:
// `corners` in screen pixels (origin bottom left) and `screenRect`, their bounds.
#include <array>
#include <memory>

#include "engine/assets/registry.h"
#include "engine/math/vec.h"

namespace km {

// An axis-aligned rectangle: lower-left corner and size.
struct UiBox {
  float x = 0, y = 0, w = 0, h = 0;
  float xMax() const { return x + w; }
  float yMax() const { return y + h; }
  Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  UiBox Intersect(const UiBox& o) const;
  bool operator==(const UiBox&) const = default;
};

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct UiAffine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  UiAffine operator*(const UiAffine& o) const;  // this after o
};

class UiRect : public Component {
 public:
  KM_COMPONENT(UiRect)
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  void VisitFields(FieldVisitor& v) override;

  // Corner offsets from the anchor box (canvas units).
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Stretches over the whole parent (anchors 0..1, offsets 0).
  void Stretch();
  // The size in canvas units (from the parent's last laid-out size and the anchors).
  Vec2 Size() const;
  // Sets the size keeping the anchors: the anchor box plus sizeDelta equals `size`.
  void SetSize(Vec2 size);
  void SetWidth(float w) { SetSize({w, Size().y}); }
  void SetHeight(float h) { SetSize({Size().x, h}); }

  // ---- written by the layout pass
  std::array<Vec2, 4> corners{};  // screen pixels: lower left, upper left, upper right, lower right
  UiBox screenRect;               // bounds of the corners
  Vec2 localSize;                 // own size in canvas units
  UiAffine toScreen;              // own space (origin at the lower-left corner) to screen
  float screenRotation = 0;       // degrees about the screen normal, accumulated up the tree
  float scaleFactor = 1;          // canvas units to pixels (the canvas scaler's factor)
  // Bumped when the laid-out size changes (for code that reacts to a resize).
  uint32_t sizeVersion = 0;
  // Every alpha group from here up allows interaction (buttons read it between passes).
  bool groupsInteractable = true;

  // The layout pass's note of the entity's other UI parts, so a frame needs no type tests.
  // Refreshed when the entity's component list changes length or place.
  struct Parts {
    std::weak_ptr<Component> graphic, group, scroll;
    size_t count = size_t(-1);
    const void* data = nullptr;
  };
  Parts parts;

  // True when the screen point is inside the (possibly rotated) rectangle.
  bool ContainsScreenPoint(Vec2 p) const;
  // The screen point at the rectangle's centre.
  Vec2 ScreenCenter() const;

  // Lays this rectangle out inside a parent of `parentSize` whose own space maps to the
  // screen by `parentToScreen`. Used by the layout pass.
  void Layout(Vec2 parentSize, const UiAffine& parentToScreen, float parentRotation,
              float canvasScale);

 private:
  Vec2 parentSize_{0, 0};
};

}  // namespace km
