/*
 * Turns queued pointer input into handler calls on UI entities. Process takes the queue and passes
 * each input to Handle, which ray casts it, updates the hover chain and then advances the press,
 * click and drag kept per pointer id. Entities are held between inputs as Ref and looked up
 * through Live before use, because a handler may destroy or deactivate them. Send makes the calls
 * on the components of one entity, and FindHandler picks that entity by climbing from the hit.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/ui/ui_system.h"

namespace km {

namespace {

bool Alive(const Entity* e) { return e && !e->IsDestroyed() && e->ActiveInHierarchy(); }

Entity* Live(const Ref<Entity>& r) {
  Entity* e = r.Get();
  return Alive(e) ? e : nullptr;
}

template <class H>
bool HasHandler(const Entity& e) {
  for (auto& c : e.Components())
    if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// The nearest entity from `e` upward with a handler of kind H.
template <class H>
Entity* FindHandler(Entity* e) {
  for (; e; e = e->Parent())
    if (HasHandler<H>(*e)) return e;
  return nullptr;
}

// Calls `fn` on every live handler of kind H on `e`. Handlers may add components or destroy
// things: the list is walked by index and each component is checked before its call.
template <class H, class Fn>
void Send(Entity* e, Fn&& fn) {
  if (!Alive(e)) return;
  for (size_t i = 0; i < e->Components().size(); ++i) {
    Component* c = e->Components()[i].get();
    if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) fn(*h);
    if (!Alive(e)) return;
  }
}

}  // namespace

UiEventSystem::UiEventSystem() {
  Engine& engine = Engine::Current();
  engine.Service<UiSystem>();  // its layout runs first in the Input stage
  queue_.reserve(32);
  processing_.reserve(32);
  hits_.reserve(64);
  chain_.reserve(32);
  engine.AddStageHook(Stage::Input, [this] { Process(); });
}

// The reference lasts until another new id grows the vector.
UiEventSystem::PointerState& UiEventSystem::State(int id) {
  for (auto& s : pointers_)
    if (s.id == id) return s;
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

void UiEventSystem::Process() {
  if (queue_.empty()) return;
  // Input pushed by a handler lands in the emptied queue_ and waits for the next Process, so the
  // loop's vector doesn't change under it.
  processing_.swap(queue_);
  if (enabled)
    for (const PointerInput& in : processing_) Handle(in);
  processing_.clear();
}

void UiEventSystem::UpdateHover(PointerState& s, Entity* hit, PointerEventData& data) {
  chain_.clear();
  // Parents count as hovered too. Moving from one child of a panel to another sends an exit and an
  // enter to the children and nothing to the panel, which is in both chains.
  for (Entity* e = hit; e; e = e->Parent()) chain_.push_back(e);
  // Exits for entities left, deepest first.
  for (auto& ref : s.hover) {
    Entity* e = Live(ref);
    if (e && std::find(chain_.begin(), chain_.end(), e) == chain_.end())
      Send<IPointerExitHandler>(e, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
  }
  // Enters for entities reached.
  for (Entity* e : chain_) {
    bool had = std::any_of(s.hover.begin(), s.hover.end(),
                           [e](const Ref<Entity>& r) { return r.Get() == e; });
    if (!had) Send<IPointerEnterHandler>(e, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
  }
  s.hover.resize(chain_.size());
  for (size_t i = 0; i < chain_.size(); ++i)
    if (s.hover[i].Get() != chain_[i]) s.hover[i] = Ref<Entity>(chain_[i]);
}

void UiEventSystem::Handle(const PointerInput& in) {
  PointerState& s = State(in.pointerId);
  UiRaycaster::RaycastAll(UiSystem::Get(), in.position, hits_);
  // The first hit is taken as the topmost one.
  Entity* hit = hits_.empty() ? nullptr : hits_.front().entity;

  PointerEventData data;
  data.pointerId = in.pointerId;
  data.position = in.position;
  // Must come before s.position is overwritten below.
  data.delta = in.position - s.position;
  data.pressPosition = s.pressPosition;
  data.pressed = Live(s.press);
  data.dragging = s.dragging;
  s.position = in.position;

  using K = PointerInput::Kind;
  bool finger = in.pointerId != kMousePointer;
  // A lifted finger and a cancelled pointer hover over nothing; the Up and Cancel case clears
  // their hover after the release events have gone out.
  if (in.kind != K::Cancel && (!finger || in.kind != K::Up)) UpdateHover(s, hit, data);

  switch (in.kind) {
    case K::Down: {
      s.down = true;
      s.dragging = false;
      s.pressPosition = data.pressPosition = in.position;
      Entity* press = FindHandler<IPointerDownHandler>(hit);
      Entity* click = FindHandler<IPointerClickHandler>(hit);
      // Without a down handler the click target holds the press, so PressedEntity still reports
      // it.
      s.press = Ref<Entity>(press ? press : click);
      s.click = Ref<Entity>(click);
      s.drag = Ref<Entity>(FindHandler<IDragHandler>(hit));
      s.clickEligible = click != nullptr;
      data.pressed = Live(s.press);
      if (press) Send<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
      break;
    }
    case K::Move: {
      if (!s.down) break;
      Entity* drag = Live(s.drag);
      if (!s.dragging && drag) {
        Vec2 d = in.position - s.pressPosition;
        // With the default threshold of 10, a move of (6, 8) has length 10 and starts the drag.
        if (d.Length() >= dragThreshold) {
          s.dragging = data.dragging = true;
          // If one entity takes both, the press goes on and a click can still follow the drag.
          if (drag != Live(s.click)) {
            // Another entity takes the drag: the press ends without a click.
            if (Entity* p = Live(s.press))
              Send<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            s.press.Reset();
            s.clickEligible = false;
          }
          Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        }
      }
      // Looked up again because OnBeginDrag may have destroyed or deactivated the entity.
      if (s.dragging && (drag = Live(s.drag)))
        Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
      break;
    }
    case K::Up:
    case K::Cancel: {
      if (!s.down) break;
      s.down = false;
      if (Entity* p = Live(s.press))
        Send<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      // Looked up after OnPointerUp, which may have destroyed the entity.
      Entity* click = Live(s.click);
      // Compares click targets, not raw hits: pressing a button's label and releasing on its icon
      // still clicks the button.
      if (in.kind == K::Up && s.clickEligible && click &&
          FindHandler<IPointerClickHandler>(hit) == click)
        Send<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
      // Sent on Cancel too, so a drag that has begun gets its end while its entity is live.
      if (s.dragging)
        if (Entity* d = Live(s.drag))
          Send<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
      s.dragging = false;
      s.press.Reset();
      s.click.Reset();
      s.drag.Reset();
      // Sends exits to everything still hovered, since this pointer is gone from the screen.
      if (finger || in.kind == K::Cancel) UpdateHover(s, nullptr, data);
      break;
    }
  }
}

bool UiEventSystem::IsPointerOverUi(int pointerId) const {
  for (auto& s : pointers_)
    if (s.id == pointerId) {
      // A held press counts even after the pointer has slid off the element.
      if (Live(s.press)) return true;
      for (auto& h : s.hover)
        if (Live(h)) return true;
    }
  return false;
}

Entity* UiEventSystem::PressedEntity(int pointerId) const {
  for (auto& s : pointers_)
    if (s.id == pointerId) return Live(s.press);
  return nullptr;
}

}  // namespace km
