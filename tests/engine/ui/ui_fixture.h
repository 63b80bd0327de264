#pragma once
// Builds small UI trees in code for the engine/ui tests.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace km::uitest {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    canvasEntity = engine.CreateEntity("Canvas");
    canvas = canvasEntity->AddComponent<Canvas>();
  }
  // A rectangle of `size` canvas units with its centre at `center` (from the canvas's
  // lower-left corner).
  Entity* Box(const char* name, Vec2 center, Vec2 size, Entity* parent = nullptr) {
    Entity* e = engine.CreateEntity(name, parent ? parent : canvasEntity);
    auto* r = e->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = center;
    r->sizeDelta = size;
    return e;
  }
  Entity* ImageBox(const char* name, Vec2 center, Vec2 size, Entity* parent = nullptr) {
    Entity* e = Box(name, center, size, parent);
    e->AddComponent<Image>();
    return e;
  }
  Button* ButtonBox(const char* name, Vec2 center, Vec2 size, int* clicks,
                    Entity* parent = nullptr) {
    Entity* e = ImageBox(name, center, size, parent);
    auto* b = e->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // A content rectangle `height` tall, as wide as `area`'s view and hung from its top, that
  // the scroll area moves.
  UiRect* ScrollContent(ScrollArea& area, float height) {
    Entity* content = engine.CreateEntity("Content", &area.entity());
    auto* cr = content->AddComponent<UiRect>();
    cr->anchorMin = {0, 1};
    cr->anchorMax = {1, 1};
    cr->pivot = {0.5f, 1};
    cr->sizeDelta = {0, height};
    area.content = cr;
    return cr;
  }
  void Frame() { engine.Frame(1.0 / 60.0); }
  void Tap(Vec2 p, int pointer = 0) {
    auto& es = engine.Service<UiEventSystem>();
    es.PointerDown(pointer, p);
    Frame();
    es.PointerUp(pointer, p);
    Frame();
  }

  Engine engine;
  Entity* canvasEntity;
  Canvas* canvas;
};

}  // namespace km::uitest
