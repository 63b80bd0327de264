// Every stored native-ad fuzz input (seeds and past crashes) played through the real views
// made from their templates, as the SDK would send it to either view, then every button of
// both views pressed and the views closed. The sanitizer tree runs this too. Addresses are
// turned into refused ones ("htxp://"), so nothing goes to the network: the download
// failures themselves are tested against a local server in ad_downloads_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge/ad_canvas_icon_info.h"
#include "game/bridge/ad_canvas_info.h"
#include "tests/game/bridge/bridge_fixture.h"

namespace km::game::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::pair<std::string, std::string>> NativeAdInputs() {
  std::vector<std::pair<std::string, std::string>> inputs;
  const fs::path root = fs::path(KM_TEST_DIR).parent_path() / "fuzz";
  for (const char* kind : {"corpus", "crashes"})
    for (const auto& entry : fs::directory_iterator(root / kind / "callNaviteData")) {
      if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream ss;
      ss << in.rdbuf();
      std::string bytes = ss.str();
      for (size_t at = bytes.find("http"); at != std::string::npos; at = bytes.find("http", at))
        bytes[at + 2] = 'x';
      inputs.emplace_back(entry.path().filename().string(), std::move(bytes));
    }
  return inputs;
}

void PressEveryButton(Entity& root) {
  for (Button* b : root.GetComponentsInChildren<Button>(false))
    if (b->entity().ActiveInHierarchy()) b->onClick.Invoke();
}

class AdViewsCorpus : public BridgeTest {};

TEST_F(AdViewsCorpus, EveryStoredNativeAdInputGoesThroughBothViews) {
  auto* full = engine.FindObjectOfType<ADCanvasInfo>(true);
  auto* icon = engine.FindObjectOfType<ADCanvasIconInfo>(true);
  ASSERT_TRUE(full && icon);
  const auto inputs = NativeAdInputs();
  ASSERT_GE(inputs.size(), 5u);
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    host::HostBridge::Of(engine).ClearSent();
    Send("callNaviteData", bytes);
    Send("callIconNaviteData", bytes);
    int shows = 0;
    for (auto& c : Sent()) shows += c.method == "reportAdShow" || c.method == "icon_reportAdShow";
    EXPECT_LE(shows, 2) << "one show report per view at most";
    // Whatever the record says, the icon ad stays on the view's screen.
    const UiRect* canvas = icon->entity().GetComponent<UiRect>();
    for (Entity* e : {icon->Icon_miniAD.Get(), icon->Icon_NativeAd.Get()}) {
      const UiRect* r = e ? e->GetComponent<UiRect>() : nullptr;
      if (!r || !canvas) continue;
      EXPECT_TRUE(std::isfinite(r->anchoredPosition.x) && std::isfinite(r->anchoredPosition.y));
      EXPECT_LE(std::abs(r->anchoredPosition.x), canvas->localSize.x) << e->Name();
      EXPECT_LE(std::abs(r->anchoredPosition.y), canvas->localSize.y) << e->Name();
    }
    for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
    PressEveryButton(full->entity());
    PressEveryButton(icon->entity());
    Send("hideNavite", "");
    Send("hideIconNavite", "");
    EXPECT_FALSE(full->NativeAd->ActiveInHierarchy());
    EXPECT_FALSE(icon->Icon_NativeGroup->ActiveInHierarchy());
  }
  // Every refused download was answered and the views hold nothing on its way.
  for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(full->PendingDownloads(), 0u);
  EXPECT_EQ(icon->PendingDownloads(), 0u);
}

}  // namespace
}  // namespace km::game::testing
