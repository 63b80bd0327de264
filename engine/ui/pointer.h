#pragma once
// Pointer events and the handler interfaces components implement to receive them.
// A component gets an event when it implements the interface and sits on the entity hit,
// or on the nearest parent of it that has a handler of that kind.
#include "engine/math/vec.h"

namespace km {

class Entity;

// The mouse is pointer -1; fingers are 0, 1, 2 ...
inline constexpr int kMousePointer = -1;

struct PointerEventData {
  int pointerId = kMousePointer;
  Vec2 position;       // screen pixels, origin bottom left
  Vec2 delta;          // since the previous event of this pointer
  Vec2 pressPosition;  // where the press started
  Entity* pressed = nullptr;  // the entity that took the press (valid during the call)
  bool dragging = false;
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace km
