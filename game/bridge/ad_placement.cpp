/*
 * Holds the rules that turn a record's numbers and words into a media form and an icon position,
 * without touching any view.
 */
#include "game/bridge/ad_placement.h"

#include <algorithm>

namespace km::game {

AdMedia MediaFor(int creativeType) {
  switch (creativeType) {
    case 2: case 3: case 4: case 102: case 103: case 104:
      return AdMedia::BigPicture;
    case 6: case 9: case 106: case 109:
      return AdMedia::Video;
    case 7: case 107:
      return AdMedia::SmallPicture;
    case 8: case 108:
      return AdMedia::ThreePictures;
    default:  // 5, 105 and any other value: no media
      return AdMedia::None;
  }
}

// The offset runs inward from the chosen edge to half the size plus the margin. A width of 100
// with "left" and 20 gives anchor 0 and x 70; "right" gives anchor 1 and x -70. Any other word
// centres.
IconPlacement PlaceIcon(Vec2 size, const NexaIconAd& icon, Vec2 screen) {
  float w = size.x / 2, h = size.y / 2;
  float H = float(icon.horizontal_num), V = float(icon.vertical_num);
  IconPlacement p;
  if (icon.horizontal == "left")
    p.anchor.x = 0, p.position.x = w + H;
  else if (icon.horizontal == "right")
    p.anchor.x = 1, p.position.x = -(w + H);
  else
    p.anchor.x = 0.5f, p.position.x = H;
  if (icon.vertical == "top")
    p.anchor.y = 1, p.position.y = -(h + V);
  else if (icon.vertical == "bottom")
    p.anchor.y = 0, p.position.y = h + V;
  else
    p.anchor.y = 0.5f, p.position.y = V;
  // The floor of 0 keeps std::clamp's bounds in order when half the element exceeds the screen.
  float limitX = std::max(0.f, screen.x - w), limitY = std::max(0.f, screen.y - h);
  p.position.x = std::clamp(p.position.x, -limitX, limitX);
  p.position.y = std::clamp(p.position.y, -limitY, limitY);
  return p;
}

}  // namespace km::game
