// Scenario commands of the lucky-bag rain: `tap-bag [N]` taps up to N falling bags the way a
// finger does, each the first bag fully on screen that takes the pointer, waiting for one to
// come; it stops early when the rain panel closes (enough bags tapped, or the countdown's
// end). See docs/automation.md.
#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "engine/ui/event_system.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/ui_system.h"
#include "game/rewards/fdy_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

constexpr int kBagFinger = 109;  // a script pointer of its own
constexpr int kWaitFrames = 600;

// The screen point of a bag to tap now, if one is on screen and not covered.
std::optional<Vec2> BagOnScreen() {
  UiSystem& ui = UiSystem::Get();
  ui.LayoutAll();
  Entity* canvas = UIManager::Instance().canvasTrans();
  for (const auto& child : canvas->Children()) {
    if (child->Name() != "FDBtn" || child->IsDestroyed() || !child->ActiveInHierarchy()) continue;
    auto* r = child->GetComponent<UiRect>();
    if (!r) continue;
    const Vec2 p = r->ScreenCenter();
    const float margin = 80;
    if (p.x < margin || p.y < margin || p.x > ui.ScreenWidth() - margin || p.y > ui.ScreenHeight() - margin)
      continue;
    std::vector<UiHit> hits;
    UiRaycaster::RaycastAll(ui, p, hits);
    for (Entity* h = hits.empty() ? nullptr : hits.front().entity; h; h = h->Parent())
      if (h == child.get()) return p;
  }
  return std::nullopt;
}

ScenarioRegistrar tapBag{
    "tap-bag", "tap-bag [N] (taps N falling lucky bags, waiting for each to come on screen)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 0, 1, "tap-bag [N]");
      const long long n = a.empty() ? 1 : ScenarioContext::Integer(a[0], "N");
      if (n < 1 || n > 100) ScenarioContext::Fail("N must be within 1 and 100");
      auto& es = UiEventSystem::Get();
      auto raining = [] {
        auto* panel = dynamic_cast<FDYPanel*>(UIManager::Instance().Find(FDYPanel::kPanelName));
        RainAnime* rain = panel && !panel->IsDestroyed() ? panel->rainAnime.Get() : nullptr;
        return rain && rain->entity().ActiveInHierarchy() && rain->Raining();
      };
      if (!raining()) ScenarioContext::Fail("no lucky-bag rain is falling");
      for (long long i = 0; i < n && raining(); ++i) {
        std::optional<Vec2> p;
        for (int f = 0; f < kWaitFrames && raining() && !(p = BagOnScreen()); ++f) ctx.RunFrame();
        if (!raining()) break;
        if (!p) ScenarioContext::Fail(fmt::format("no lucky bag came on screen for tap {} of {}", i + 1, n));
        es.PointerDown(kBagFinger, *p);
        ctx.RunFrame();
        es.PointerUp(kBagFinger, *p);
        ctx.RunFrame();
      }
    }};

}  // namespace
}  // namespace km::game
