// Scenario commands for raw screen fingers: they go in through the input service as a touch
// screen's fingers would, so both the UI's pointer routing and whatever reads the touches
// (a multi-touch button manager) see them. Several fingers can land, move or lift in the
// same frame. A finger placed on an entity lands on its centre whatever lies on top of it.
// See docs/automation.md.
#include <algorithm>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/scenario.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace km {
namespace {

constexpr int kFingers = 10;

InputService& Input(ScenarioContext& ctx) {
  InputService& in = ctx.engine().Service<InputService>();
  in.Attach(ctx.engine());
  return in;
}

int FingerId(const std::string& text) {
  long long f = ScenarioContext::Integer(text, "FINGER");
  if (f < 0 || f >= kFingers)
    ScenarioContext::Fail(fmt::format("a finger is numbered 0 to {}, got {}", kFingers - 1, f));
  return int(f);
}

bool IsDown(ScenarioContext& ctx, int id) {
  const auto& touches = Input(ctx).Touches();
  return std::any_of(touches.begin(), touches.end(), [id](const Touch& t) {
    return t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  });
}

// WHERE: "X,Y" in screen pixels, or an entity's path (the centre of its rectangle).
Vec2 Place(ScenarioContext& ctx, const std::string& where) {
  const size_t comma = where.find(',');
  if (comma != std::string::npos && where.find('/') == std::string::npos) {
    const double x = ScenarioContext::Number(where.substr(0, comma), "X");
    const double y = ScenarioContext::Number(where.substr(comma + 1), "Y");
    return {float(x), float(y)};
  }
  Entity* e = FindEntityByPath(ctx.engine(), where);
  if (!e) ScenarioContext::Fail("no entity at '" + where + "'");
  if (!e->ActiveInHierarchy()) ScenarioContext::Fail("'" + where + "' is not active");
  auto* r = e->GetComponent<UiRect>();
  if (!r) ScenarioContext::Fail("'" + where + "' is not a UI element");
  UiSystem::Get().LayoutAll();
  return r->ScreenCenter();
}

// Pairs of FINGER WHERE, each finger once.
void Pairs(ScenarioContext& ctx, const std::vector<std::string>& a, const char* usage, bool mustBeDown) {
  if (a.empty() || a.size() % 2 != 0) ScenarioContext::Fail(std::string("usage: ") + usage);
  std::vector<std::pair<int, Vec2>> moves;
  for (size_t i = 0; i < a.size(); i += 2) {
    const int id = FingerId(a[i]);
    for (auto& m : moves)
      if (m.first == id) ScenarioContext::Fail(fmt::format("finger {} is named twice", id));
    if (IsDown(ctx, id) != mustBeDown)
      ScenarioContext::Fail(fmt::format("finger {} is {}", id, mustBeDown ? "not down" : "already down"));
    moves.push_back({id, Place(ctx, a[i + 1])});
  }
  for (auto& [id, p] : moves)
    Input(ctx).QueueFinger(id, mustBeDown ? TouchPhase::Moved : TouchPhase::Began, p);
  ctx.RunFrame();
}

const ScenarioRegistrar kFingerDown{
    "finger-down",
    "finger-down FINGER WHERE [FINGER WHERE]... (screen fingers land together, then one frame)",
    [](ScenarioContext& ctx, const auto& a) {
      Pairs(ctx, a, "finger-down FINGER WHERE [FINGER WHERE]...", false);
    }};
const ScenarioRegistrar kFingerMove{
    "finger-move",
    "finger-move FINGER WHERE [FINGER WHERE]... (held fingers slide, then one frame)",
    [](ScenarioContext& ctx, const auto& a) {
      Pairs(ctx, a, "finger-move FINGER WHERE [FINGER WHERE]...", true);
    }};
const ScenarioRegistrar kFingerUp{
    "finger-up", "finger-up FINGER [FINGER]... (held fingers lift where they are, then one frame)",
    [](ScenarioContext& ctx, const auto& a) {
      if (a.empty()) ScenarioContext::Fail("usage: finger-up FINGER [FINGER]...");
      std::vector<int> ids;
      for (const auto& s : a) {
        const int id = FingerId(s);
        if (!IsDown(ctx, id)) ScenarioContext::Fail(fmt::format("finger {} is not down", id));
        ids.push_back(id);
      }
      for (int id : ids)
        for (const Touch& t : Input(ctx).Touches())
          if (t.fingerId == id) Input(ctx).QueueFinger(id, TouchPhase::Ended, t.position);
      ctx.RunFrame();
    }};

}  // namespace
}  // namespace km
