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
  measurer_ = m ? std::move(m) : std::make_shared<FixedTextMeasurer>();
}

void UiSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end())
    canvases_.push_back(c);
}
void UiSystem::RemoveCanvas(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

void UiSystem::LayoutAll() {
  drawList_.clear();
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  float w = float(screenW_), h = float(screenH_);
  for (Canvas* c : canvases_) {
    if (c->IsDestroyed() || !c->entity().ActiveInHierarchy()) continue;
    float s = c->ScaleFactorFor(w, h);
    c->scaleFactor_ = s;
    UiAffine toScreen{s, 0, 0, s, 0, 0};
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
    Walk walk{1, false, false, {}};
    for (auto& child : c->entity().Children())
      LayoutTree(*child, canvasSize, toScreen, 0, s, walk);
  }
}

void UiSystem::LayoutTree(Entity& e, Vec2 parentSize, const UiAffine& parentToScreen,
                          float rotation, float scale, Walk walk) {
  if (!e.ActiveInHierarchy() || e.IsDestroyed()) return;
  Vec2 size = parentSize;
  UiAffine toScreen = parentToScreen;
  UiRect* rect = nullptr;
  Graphic* graphic = nullptr;
  for (auto& comp : e.Components()) {
    Component* c = comp.get();
    if (c->IsDestroyed()) continue;
    if (auto* r = dynamic_cast<UiRect*>(c)) {
      rect = r;
    } else if (auto* g = dynamic_cast<AlphaGroup*>(c)) {
      if (!g->Enabled()) continue;
      walk.alpha = g->ignoreParentGroups ? g->alpha : walk.alpha * g->alpha;
      if (!g->blocksRaycasts) walk.blocked = true;
      else if (g->ignoreParentGroups) walk.blocked = false;
    } else if (auto* gr = dynamic_cast<Graphic*>(c)) {
      if (!graphic) graphic = gr;
    }
  }
  if (rect) {
    rect->Layout(parentSize, parentToScreen, rotation, scale);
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
  if (rect) {
    if (auto* sa = e.GetComponent<ScrollArea>(); sa && sa->Enabled() && sa->clipping) {
      walk.clip = walk.clipped ? walk.clip.Intersect(rect->screenRect) : rect->screenRect;
      walk.clipped = true;
    }
  }
  for (auto& child : e.Children()) LayoutTree(*child, size, toScreen, rotation, scale, walk);
}

}  // namespace km
