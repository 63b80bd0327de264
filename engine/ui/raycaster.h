#pragma once
// UI ray casting: every graphic under a screen point, topmost first.
// A graphic is hit when it targets rays, lies inside its clipping area and no alpha group
// above it lets the pointer through.
#include <vector>

#include "engine/math/vec.h"

namespace km {

class Entity;
class Graphic;
class UiSystem;

struct UiHit {
  Graphic* graphic;
  Entity* entity;
  int order;  // place in the draw list (higher is drawn later, on top)
};

class UiRaycaster {
 public:
  // Clears `out` and fills it from the last layout pass; no allocation once `out` has room.
  static void RaycastAll(const UiSystem& ui, Vec2 screenPoint, std::vector<UiHit>& out);
  // Convenience for tests and tools: lays out first, then casts.
  static std::vector<UiHit> RaycastAll(Vec2 screenPoint);
  // The topmost entity under the point, or nullptr.
  static Entity* Topmost(Vec2 screenPoint);
};

}  // namespace km
