#pragma once
// The UI of one engine: the screen size, the canvases, the layout pass and the draw list.
//
// The layout pass runs before the UI events (stage Input) and after OnLateUpdate (stage
// AfterLateUpdate), so ray casts and drawing both see fresh rectangles. It walks every
// active canvas in sort order, depth first in sibling order, and writes each UiRect's
// screen corners and each Graphic's alpha, pointer blocking and clipping. The draw list is
// the graphics in that order: later entries are drawn over earlier ones.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/text_measurer.h"
#include "engine/ui/ui_rect.h"

namespace km {

class Canvas;
class Graphic;

class UiSystem : public Service {
 public:
  UiSystem();
  // The UI of the current engine.
  static UiSystem& Get() { return Engine::Current().Service<UiSystem>(); }

  // Screen size in pixels (headless default 1920 × 1080; the window sets it on resize).
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return screenW_; }
  int ScreenHeight() const { return screenH_; }

  // The text measurer in use (the fixed stand-in until the drawing module sets its own).
  void SetTextMeasurer(std::shared_ptr<TextMeasurer> m);
  TextMeasurer& Measurer() { return *measurer_; }

  // Lays every canvas out now (also run by the frame stages).
  void LayoutAll();
  // Graphics in draw order, from the last layout pass.
  const std::vector<Graphic*>& DrawList() const { return drawList_; }
  const std::vector<Canvas*>& Canvases() const { return canvases_; }

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);

 private:
  struct Walk {
    float alpha;
    bool blocked;
    bool interactable;
    bool clipped;
    UiBox clip;
  };
  void LayoutTree(Entity& e, Vec2 parentSize, const UiAffine& parentToScreen, float rotation,
                  float scale, Walk walk);

  Engine* engine_;
  int screenW_ = 1920, screenH_ = 1080;
  std::shared_ptr<TextMeasurer> measurer_;
  std::vector<Canvas*> canvases_;
  std::vector<Graphic*> drawList_;
};

// The screen size of the current engine.
struct Screen {
  static int width() { return UiSystem::Get().ScreenWidth(); }
  static int height() { return UiSystem::Get().ScreenHeight(); }
};

}  // namespace km

namespace km {
// An entity by path from a root of the active or kept scene ("Canvas/MsgPanel/Ok"),
// inactive ones included; nullptr when a step is missing.
Entity* FindEntityByPath(Engine& engine, std::string_view path);
}  // namespace km
