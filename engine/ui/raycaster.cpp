/*
 * Finds the graphics under a screen point by walking the draw list backwards, so the one drawn
 * last comes first. The overload taking a UiSystem uses the list as it stands; the other one, and
 * Topmost through it, lay out first.
 */
#include "engine/ui/raycaster.h"

#include "engine/core/entity.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace km {

void UiRaycaster::RaycastAll(const UiSystem& ui, Vec2 p, std::vector<UiHit>& out) {
  out.clear();
  const auto& list = ui.DrawList();
  for (int i = int(list.size()) - 1; i >= 0; --i) {
    Graphic* g = list[size_t(i)];
    // The list dates from the last layout, so a graphic may have been destroyed or disabled since.
    if (!g->raycastTarget || g->blocked || g->IsDestroyed() || !g->Enabled()) continue;
    if (g->clipped && !g->clipRect.Contains(p)) continue;
    UiRect* r = g->rect();
    if (!r || !r->ContainsScreenPoint(p)) continue;
    out.push_back({g, &g->entity(), i});
  }
}

std::vector<UiHit> UiRaycaster::RaycastAll(Vec2 p) {
  UiSystem& ui = UiSystem::Get();
  ui.LayoutAll();
  std::vector<UiHit> out;
  RaycastAll(ui, p, out);
  return out;
}

Entity* UiRaycaster::Topmost(Vec2 p) {
  auto hits = RaycastAll(p);
  return hits.empty() ? nullptr : hits.front().entity;
}

}  // namespace km
