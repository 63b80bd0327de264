#pragma once
// A picture ("Pictures/coin") drawn over the rectangle, tinted by the colour. An empty
// picture draws a plain rectangle of the colour. `fillAmount` < 1 shows only part of it
// (from the left, from the bottom, or as a clockwise sweep from the top).
#include "engine/assets/registry.h"
#include "engine/ui/graphic.h"

namespace km {

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial = 2 };

class Image : public Graphic {
 public:
  KM_COMPONENT(Image)
  AssetPath sprite;
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool preserveAspect = false;

  void VisitFields(FieldVisitor& v) override;

  void SetSprite(const AssetPath& p) { sprite = p; }
  // Sizes the rectangle to the picture's pixel size (logged and unchanged when the picture
  // cannot be found or read).
  void SetNativeSize();
};

// The pixel size of a picture by resource path (PNG), cached; false when unknown.
bool PictureSize(const std::string& resourcePath, int& width, int& height);

}  // namespace km
