#pragma once
// A native-ad record played through the real views, as the SDK would send it: a headless
// engine (no drawing backend, prefs in memory, no network: every picture address is refused
// by the fetcher) with the receiver and the full and icon views it makes from their
// templates. One record goes to both views, the UI canvas is laid out and filled, every
// active button of both views is pressed, and the SDK closes both. What the views must never
// do whatever the record says is checked on the way and returned as problems. Shared by the
// libFuzzer program (fuzz_nativeAdViews.cpp, which traps on a problem) and the test that
// replays the stored inputs (tests/game/bridge/ad_views_fuzz_corpus_test.cpp).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/host/activity.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_drawer.h"
#include "engine/store/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge/ad_canvas_icon_info.h"
#include "game/bridge/ad_canvas_info.h"
#include "game/bridge/ad_pictures.h"
#include "game/bridge/client_ide_message.h"

namespace km::fuzz {

// What one record did to the views (for the tests that show the harness reaches them).
struct NativeAdViewsRun {
  std::vector<std::string> problems;  // broken promises; empty when all is well
  bool fullShown = false;             // the full view's card came up
  bool iconShown = false;             // the icon view's group came up
  bool miniIcon = false;              // ... as the mini icon
  std::vector<std::string> groups;    // the full view's media groups that were active (none: text only)
  size_t canvasItems = 0;             // what the UI canvas held with both views up
  int buttonsPressed = 0;
};

class NativeAdViews {
 public:
  NativeAdViews() {
    Prefs::UseMemory();
    auto& renderer = engine_.Service<Renderer>();
    renderer.Attach(engine_, std::make_unique<NullRenderBackend>());
    renderer.SetScreenSize(1280, 720);
    InstallUiDrawing(engine_);
    engine_.Service<game::AdDownloadLimits>().limits.offline = true;
    Entity* e = engine_.CreateEntity("ClientIdeMessage");
    e->AddComponent<game::ClientIdeMessage>();
    engine_.Frame(1.0 / 60);
    full_ = engine_.FindObjectOfType<game::ADCanvasInfo>(true);
    icon_ = engine_.FindObjectOfType<game::ADCanvasIconInfo>(true);
  }

  bool Ready() const { return full_ && icon_; }

  NativeAdViewsRun Run(std::string_view record) {
    NativeAdViewsRun run;
    auto problem = [&run](std::string what) { run.problems.push_back(std::move(what)); };
    if (!Ready()) {
      problem("the receiver made no native-ad views");
      return run;
    }
    auto& bridge = host::HostBridge::Of(engine_);
    bridge.ClearSent();
    Send("callNaviteData", record);
    Send("callIconNaviteData", record);
    run.fullShown = full_->NativeAd && full_->NativeAd->ActiveInHierarchy();
    run.iconShown = icon_->Icon_NativeGroup && icon_->Icon_NativeGroup->ActiveInHierarchy();
    run.miniIcon = run.iconShown && icon_->Icon_miniAD && icon_->Icon_miniAD->ActiveInHierarchy();
    const std::pair<const char*, Entity*> groups[] = {
        {"image", full_->AdImageGroup.Get()}, {"small", full_->AdSmallGroup.Get()},
        {"three", full_->AdThreeGroup.Get()}, {"video", full_->AdVideoGroup.Get()}};
    for (auto& [name, g] : groups)
      if (run.fullShown && g && g->ActiveInHierarchy()) run.groups.push_back(name);

    int fullShows = 0, iconShows = 0;
    for (const auto& c : bridge.Sent()) {
      fullShows += c.method == "reportAdShow";
      iconShows += c.method == "icon_reportAdShow";
    }
    if (fullShows > 1 || iconShows > 1) problem("more than one show report for one record");
    if (fullShows != int(run.fullShown)) problem("the full card's show report and the card disagree");
    if (iconShows != int(run.iconShown)) problem("the icon's show report and the icon disagree");

    // Whatever the record says, the icon ad stays on the view's screen.
    if (const UiRect* canvas = icon_->entity().GetComponent<UiRect>())
      for (Entity* e : {icon_->Icon_miniAD.Get(), icon_->Icon_NativeAd.Get()}) {
        const UiRect* r = e ? e->GetComponent<UiRect>() : nullptr;
        if (!r) continue;
        Vec2 p = r->anchoredPosition;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > canvas->localSize.x ||
            std::abs(p.y) > canvas->localSize.y)
          problem("the icon ad left the screen: " + e->Name());
      }

    // The canvas as it would be drawn: every item where the screen can hold it.
    for (int i = 0; i < 2; ++i) engine_.Frame(1.0 / 60);
    list_.Clear();
    engine_.Service<Renderer>().BuildCanvas(list_);
    run.canvasItems = list_.Items().size();
    for (const CanvasItem& item : list_.Items()) {
      const PixelRect& r = item.rect;
      if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) {
        problem("a canvas item at a place that is not a number: '" + item.texture + item.text + "'");
        break;
      }
    }

    run.buttonsPressed = PressEveryButton(full_->entity()) + PressEveryButton(icon_->entity());
    engine_.Frame(1.0 / 60);
    Send("hideNavite", "");
    Send("hideIconNavite", "");
    if (full_->NativeAd && full_->NativeAd->ActiveInHierarchy()) problem("the full card stayed after the SDK's close");
    if (icon_->Icon_NativeGroup && icon_->Icon_NativeGroup->ActiveInHierarchy())
      problem("the icon stayed after the SDK's close");
    // The refused downloads are answered by the next frame; none is left on its way.
    engine_.Frame(1.0 / 60);
    if (full_->PendingDownloads() != 0 || icon_->PendingDownloads() != 0)
      problem("a refused download is still on its way");
    return run;
  }

 private:
  void Send(const char* method, std::string_view text) {
    host::Deliver("ClientIdeMessage", method, std::string(text));
    engine_.Frame(1.0 / 60);
  }
  static int PressEveryButton(Entity& root) {
    int pressed = 0;
    for (Button* b : root.GetComponentsInChildren<Button>(false))
      if (b->entity().ActiveInHierarchy()) b->onClick.Invoke(), ++pressed;
    return pressed;
  }

  Engine engine_;
  game::ADCanvasInfo* full_ = nullptr;
  game::ADCanvasIconInfo* icon_ = nullptr;
  CanvasDrawList list_;
};

}  // namespace km::fuzz
