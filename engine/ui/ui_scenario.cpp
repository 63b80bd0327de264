// Scenario commands for the UI: tap, press and release an entity by path, expect a text,
// expect an entity active or not. See docs/automation.md.
#include <fmt/format.h>

#include "engine/core/entity.h"
#include "engine/core/scenario.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace km {

// Compares the first path segment with the root names and looks the rest up below a matching root.
// When that lookup finds nothing, `found` stays null and a later root of the same name gets its
// turn. A path without '/' names the root itself.
Entity* FindEntityByPath(Engine& engine, std::string_view path) {
  size_t slash = path.find('/');
  std::string_view root = path.substr(0, slash);
  Entity* found = nullptr;
  engine.ForEachRoot([&](Entity& e) {
    if (found || e.IsDestroyed() || e.Name() != root) return;
    found = slash == std::string_view::npos ? &e : e.Find(path.substr(slash + 1));
  });
  return found;
}

namespace {

// The pointers scripts use, one per finger number; kept apart from the mouse and real fingers.
constexpr int kScriptPointer = 100;
constexpr int kScriptFingers = 10;

// The pointer of the optional finger argument at `index` (finger 0 when absent).
int Finger(const std::vector<std::string>& a, size_t index) {
  if (a.size() <= index) return kScriptPointer;
  long long f = ScenarioContext::Integer(a[index], "FINGER");
  // Keeps script pointers within 100 to 109, so finger 3 becomes pointer 103.
  if (f < 0 || f >= kScriptFingers)
    ScenarioContext::Fail(fmt::format("a finger is numbered 0 to {}, got {}", kScriptFingers - 1, f));
  return kScriptPointer + int(f);
}

// Counts on Fail not returning, since the pointer is dereferenced right after the check.
Entity& Require(ScenarioContext& ctx, const std::string& path) {
  Entity* e = FindEntityByPath(ctx.engine(), path);
  if (!e) ScenarioContext::Fail("no entity at '" + path + "'");
  return *e;
}

// The screen point to touch `e` at; fails when it is hidden, not laid out or covered.
Vec2 TouchPoint(Entity& e, const std::string& path) {
  if (!e.ActiveInHierarchy()) ScenarioContext::Fail("'" + path + "' is not active");
  UiSystem& ui = UiSystem::Get();
  // Commands such as set-active run no frame, so the rectangles may be older than the entity's
  // state. A pass here makes the centre and the hit test below agree with it.
  ui.LayoutAll();
  auto* r = e.GetComponent<UiRect>();
  if (!r) ScenarioContext::Fail("'" + path + "' is not a UI element");
  Vec2 p = r->ScreenCenter();
  std::vector<UiHit> hits;
  UiRaycaster::RaycastAll(ui, p, hits);
  if (hits.empty())
    ScenarioContext::Fail(fmt::format("nothing takes the pointer at '{}' ({:.0f}, {:.0f})", path,
                                      p.x, p.y));
  // Only the first hit counts. It is accepted when it is `e` or lies anywhere below it, so a
  // button can be tapped through its label; a hit on a parent or sibling counts as covered.
  for (Entity* h = hits.front().entity; h; h = h->Parent())
    if (h == &e) return p;
  ScenarioContext::Fail("'" + path + "' is covered by '" + hits.front().entity->Path() + "'");
}

ScenarioRegistrar tap{"tap", "tap PATH [FINGER] (press and release a UI entity, one frame each)",
                      [](ScenarioContext& ctx, const auto& a) {
                        ScenarioContext::Arity(a, 1, 2, "tap PATH [FINGER]");
                        const int finger = Finger(a, 1);
                        Vec2 p = TouchPoint(Require(ctx, a[0]), a[0]);
                        auto& es = UiEventSystem::Get();
                        // Both events use the point computed before the press, so an entity that
                        // moves during the first frame is still released where it was pressed. The
                        // frame between them lets the game see the pointer held down.
                        es.PointerDown(finger, p);
                        ctx.RunFrame();
                        es.PointerUp(finger, p);
                        ctx.RunFrame();
                      }};
ScenarioRegistrar press{"press", "press PATH [FINGER] (pointer down on a UI entity, then one frame)",
                        [](ScenarioContext& ctx, const auto& a) {
                          ScenarioContext::Arity(a, 1, 2, "press PATH [FINGER]");
                          const int finger = Finger(a, 1);
                          Vec2 p = TouchPoint(Require(ctx, a[0]), a[0]);
                          // Sends no matching up: the pointer is left down across later commands
                          // until a release with the same finger number.
                          UiEventSystem::Get().PointerDown(finger, p);
                          ctx.RunFrame();
                        }};
ScenarioRegistrar release{
    "release", "release PATH [FINGER] (pointer up over a UI entity, then one frame)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 2, "release PATH [FINGER]");
      const int finger = Finger(a, 1);
      // A path that finds nothing fails the command here; the off-screen point below serves an
      // entity that exists but is inactive or has no UiRect.
      Entity& e = Require(ctx, a[0]);
      Vec2 p{-1, -1};  // released off screen when the entity went away
      // Unlike TouchPoint, this makes no hit test, so the pointer can come up over an entity that
      // something else covers, as at the end of a drag.
      if (auto* r = e.GetComponent<UiRect>(); r && e.ActiveInHierarchy()) {
        UiSystem::Get().LayoutAll();
        p = r->ScreenCenter();
      }
      UiEventSystem::Get().PointerUp(finger, p);
      ctx.RunFrame();
    }};
ScenarioRegistrar expectText{
    "expect-text", "expect-text PATH \"text\" (the Text on the entity or below it)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 2, 2, "expect-text PATH TEXT");
      Entity& e = Require(ctx, a[0]);
      // The entity's own Text wins; the search below it runs only when it has none.
      Text* t = e.GetComponent<Text>();
      if (!t) t = e.GetComponentInChildren<Text>(true);
      if (!t) ScenarioContext::Fail("'" + a[0] + "' has no text");
      // Compares the stored string and not the wrapped lines, so the result does not depend on the
      // rectangle's width or the measurer.
      if (t->text != a[1])
        ScenarioContext::Fail(fmt::format("expected text '{}' at '{}', saw '{}'", a[1], a[0], t->text));
    }};
ScenarioRegistrar expectActive{
    "expect-active", "expect-active PATH true|false (active in the hierarchy; a missing entity is not active)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 2, 2, "expect-active PATH true|false");
      // Without this check a spelling such as 'True' would be read as false further down and pass
      // for a hidden entity.
      if (a[1] != "true" && a[1] != "false")
        ScenarioContext::Fail("expect-active wants true or false, got '" + a[1] + "'");
      bool want = a[1] == "true";
      // Uses the plain lookup because Require would fail on a missing entity, which here has to
      // count as not active.
      Entity* e = FindEntityByPath(ctx.engine(), a[0]);
      bool seen = e && e->ActiveInHierarchy();
      if (seen != want)
        ScenarioContext::Fail(fmt::format("expected '{}' {}, saw it {}", a[0],
                                          want ? "active" : "not active",
                                          e ? (seen ? "active" : "not active") : "missing"));
    }};

// Shows or hides an entity as a component of the game would (a view an SDK build shows, a
// state to picture); the next frame sees it.
ScenarioRegistrar setActive{
    "set-active", "set-active PATH true|false (shows or hides the entity itself)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 2, 2, "set-active PATH true|false");
      if (a[1] != "true" && a[1] != "false")
        ScenarioContext::Fail("set-active wants true or false, got '" + a[1] + "'");
      // Runs no frame of its own, so several entities can be switched before the game next
      // updates.
      Require(ctx, a[0]).SetActive(a[1] == "true");
    }};

}  // namespace
}  // namespace km
