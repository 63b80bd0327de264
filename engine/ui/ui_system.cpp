/*
 * Runs the layout pass that turns the canvas trees into screen rectangles and a flat draw list.
 * LayoutAll rebuilds that list from scratch, whether a stage hook or other code calls it. It sets
 * up each active canvas and hands its children to LayoutTree, which recurses with the parent's
 * size, map and rotation. The Walk state is passed by value, so what a group or scroll area
 * changes reaches its own subtree but not its siblings.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_area.h"

namespace km {

UiSystem::UiSystem()
    : engine_(&Engine::Current()), measurer_(std::make_shared<FixedTextMeasurer>()) {
  drawList_.reserve(256);
  // The hooks capture `this`, so the system has to live as long as the engine can run them.
  engine_->AddStageHook(Stage::Input, [this] { LayoutAll(); });
  engine_->AddStageHook(Stage::AfterLateUpdate, [this] { LayoutAll(); });
}

void UiSystem::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("screen size " + std::to_string(width) + " x " + std::to_string(height) +
               " refused; keeping " + std::to_string(screenW_) + " x " +
               std::to_string(screenH_));
    return;
  }
  screenW_ = width, screenH_ = height;
}

void UiSystem::SetTextMeasurer(std::shared_ptr<TextMeasurer> m) {
  // Null falls back to the fixed measurer, which lets Measurer() dereference the pointer
  // unchecked.
  measurer_ = m ? std::move(m) : std::make_shared<FixedTextMeasurer>();
}

void UiSystem::AddCanvas(Canvas* c) {
  // A canvas listed twice would be laid out twice and put its graphics in the draw list twice.
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end())
    canvases_.push_back(c);
}
void UiSystem::RemoveCanvas(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

void UiSystem::LayoutAll() {
  drawList_.clear();
  // Insertion sort: stable, in place (no allocation per frame), and there are few canvases.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j]->sortOrder < canvases_[j - 1]->sortOrder; --j)
      std::swap(canvases_[j], canvases_[j - 1]);
  float w = float(screenW_), h = float(screenH_);
  for (Canvas* c : canvases_) {
    if (c->IsDestroyed() || !c->entity().ActiveInHierarchy()) continue;
    float s = c->ScaleFactorFor(w, h);
    c->scaleFactor_ = s;
    UiAffine toScreen{s, 0, 0, s, 0, 0};
    // Canvas units are pixels divided by the factor: 1920 pixels at factor 1.5 make a canvas 1280
    // wide.
    Vec2 canvasSize{w / s, h / s};
    // The canvas rectangle is the screen; its own Transform does not move it.
    UiRect* r = c->entity().GetComponent<UiRect>();
    if (r) {
      r->Stretch();
      r->localSize = canvasSize;
      r->toScreen = toScreen;
      r->scaleFactor = s;
      r->corners = {Vec2{0, 0}, Vec2{0, h}, Vec2{w, h}, Vec2{w, 0}};
      r->screenRect = {0, 0, w, h};
    }
    // Each canvas starts afresh: full alpha, not blocked, interactable and not clipped.
    Walk walk{1, false, true, false, {}};
    for (auto& child : c->entity().Children())
      LayoutTree(*child, canvasSize, toScreen, 0, s, walk);
  }
}

namespace {

// Finds the entity's graphic, alpha group and scroll area (dynamic casts: only when the
// component list changed).
void RefreshParts(Entity& e, UiRect::Parts& parts) {
  const auto& comps = e.Components();
  if (parts.count == comps.size() && parts.data == comps.data()) return;
  // Clearing first lets the expired() tests below mean "none found yet", so the first live
  // component of each kind is kept.
  parts = {};
  parts.count = comps.size();
  parts.data = comps.data();
  for (const auto& c : comps) {
    if (c->IsDestroyed()) continue;
    if (dynamic_cast<AlphaGroup*>(c.get())) {
      if (parts.group.expired()) parts.group = c;
    } else if (dynamic_cast<Graphic*>(c.get())) {
      if (parts.graphic.expired()) parts.graphic = c;
    } else if (dynamic_cast<ScrollArea*>(c.get())) {
      if (parts.scroll.expired()) parts.scroll = c;
    }
  }
}

template <class T>
T* Part(const std::weak_ptr<Component>& w) {
  // Expired or marked for destruction: treated as absent.
  Component* c = w.lock().get();
  // The static_cast relies on RefreshParts having filed the component under the matching
  // dynamic_cast. The result is not owned and holds only while the entity keeps the component.
  return c && !c->IsDestroyed() ? static_cast<T*>(c) : nullptr;
}

UiRect* RectOf(Entity& e) {
  // The rectangle is nearly always the first component; look there before searching.
  const auto& comps = e.Components();
  if (!comps.empty())
    if (auto* r = dynamic_cast<UiRect*>(comps.front().get())) return r;
  return e.GetComponent<UiRect>();
}

}  // namespace

void UiSystem::LayoutTree(Entity& e, Vec2 parentSize, const UiAffine& parentToScreen,
                          float rotation, float scale, Walk walk) {
  if (!e.ActiveInHierarchy() || e.IsDestroyed()) return;
  Vec2 size = parentSize;
  UiAffine toScreen = parentToScreen;
  UiRect* rect = RectOf(e);
  if (rect && rect->IsDestroyed()) rect = nullptr;
  Graphic* graphic = nullptr;
  AlphaGroup* group = nullptr;
  ScrollArea* scroll = nullptr;
  if (rect) {
    RefreshParts(e, rect->parts);
    graphic = Part<Graphic>(rect->parts.graphic);
    group = Part<AlphaGroup>(rect->parts.group);
    scroll = Part<ScrollArea>(rect->parts.scroll);
  } else {
    // Not a UI element: only an alpha group can matter; children lay out in the parent's box.
    group = e.GetComponent<AlphaGroup>();
  }
  if (group && group->Enabled()) {
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25, while a group that ignores its parents
    // gives its own 0.5.
    walk.alpha = group->ignoreParentGroups ? group->alpha : walk.alpha * group->alpha;
    // A group can always add a block, but lifts one from above only when it ignores its parents;
    // `interactable` follows the same pattern.
    if (!group->blocksRaycasts) walk.blocked = true;
    else if (group->ignoreParentGroups) walk.blocked = false;
    if (!group->interactable) walk.interactable = false;
    else if (group->ignoreParentGroups) walk.interactable = true;
  }
  if (rect) {
    rect->Layout(parentSize, parentToScreen, rotation, scale);
    rect->groupsInteractable = walk.interactable;
    size = rect->localSize;
    toScreen = rect->toScreen;
    rotation = rect->screenRotation;
  }
  if (graphic && graphic->Enabled()) {
    graphic->drawAlpha = walk.alpha;
    graphic->blocked = walk.blocked;
    graphic->clipped = walk.clipped;
    graphic->clipRect = walk.clip;
    drawList_.push_back(graphic);
  }
  if (rect && scroll && scroll->Enabled() && scroll->clipping) {
    // Set after the entity's own graphic took its clip, so a scroll area clips its children and
    // not itself. Nested areas intersect, and a rotated one clips to its upright bounds.
    walk.clip = walk.clipped ? walk.clip.Intersect(rect->screenRect) : rect->screenRect;
    walk.clipped = true;
  }
  // Children come after their parent in the draw list and so are drawn over it, even when the
  // parent's own graphic is disabled and left out.
  for (auto& child : e.Children()) LayoutTree(*child, size, toScreen, rotation, scale, walk);
}

}  // namespace km
