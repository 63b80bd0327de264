// The channel record reaches every real panel of the game, through the receiver, its
// operate-event handler and the desktop stand-in, and the safe-area inset it carries keeps
// every panel's form on screen with a positive size: with the built-in record (inset 0) and
// with an inset of 40 from a channel file, on screens of 16:9, 4:3 and 21:9.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "engine/ui/ui_system.h"
#include "game/bridge/client_ide_message.h"
#include "game/bridge/desktop_sdk.h"
#include "game/ui/base_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

std::vector<std::string> PanelLayouts() {
  std::vector<std::string> out;
  for (auto& f : std::filesystem::directory_iterator(std::string(KM_ASSET_DIR) + "/UI"))
    if (f.path().extension() == ".json" && f.path().stem() != "Canvas")
      out.push_back(f.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string ChannelWithInset(int safeSize) {
  std::string json = DefaultChannelJson();
  const std::string key = "\"safeSize\":0";
  size_t at = json.find(key);
  EXPECT_NE(at, std::string::npos);
  if (safeSize) json.replace(at, key.size(), "\"safeSize\":" + std::to_string(safeSize));
  return json;
}

TEST(SafeAreaOnRealPanels, EveryPanelGetsTheRecordAndKeepsItsFormOnScreen) {
  const std::vector<std::string> panels = PanelLayouts();
  ASSERT_GE(panels.size(), 10u);
  struct Screen {
    int w, h;
  } screens[] = {{1920, 1080}, {1440, 1080}, {2520, 1080}};
  for (int safeSize : {0, 40}) {
    for (const Screen& screen : screens) {
      SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h) + " inset " +
                   std::to_string(safeSize));
      Prefs::UseMemory();
      Engine engine;
      LogCapture quiet;
      engine.Service<UiSystem>().SetScreenSize(screen.w, screen.h);
      DesktopSdkSettings settings;
      if (safeSize) settings.channelJson = ChannelWithInset(safeSize);  // as from --channel
      DesktopSdk::Install(engine, settings);
      Entity* r = engine.CreateEntity("ClientIdeMessage");
      auto* receiver = r->AddComponent<ClientIdeMessage>();
      ASSERT_NE(receiver->OperateHandler(), nullptr) << "the handler from Templates/NexaOperate";
      UIManager& ui = UIManager::Instance();
      ui.canvasTrans();
      receiver->AdaptScreen(screen.w, screen.h);
      engine.Frame(1.0 / 60);

      size_t formsSeen = 0;
      for (const std::string& name : panels) {
        SCOPED_TRACE(name);
        BasePanel* panel = ui.ShowPanel(name);
        ASSERT_NE(panel, nullptr);
        // The record arrives 0.3 s later; the opening is over within 1 s.
        for (int i = 0; i < 90; ++i) engine.Frame(1.0 / 60);
        panel = ui.Find(name);
        ASSERT_NE(panel, nullptr);
        UiRect* form = panel->formTransForm.Get();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(panel->IsPortrait ? panel->hight : panel->width, safeSize)
            << "the channel record reached the panel";
        engine.Service<UiSystem>().LayoutAll();
        if (!form->entity().ActiveInHierarchy()) continue;  // shown later by the panel
        ++formsSeen;
        const UiBox box = form->screenRect;
        const float inset = float(safeSize) * form->scaleFactor;
        EXPECT_GT(box.w, 1.0f);
        EXPECT_GT(box.h, 1.0f);
        EXPECT_GE(box.x, inset - 0.5f);
        EXPECT_LE(box.xMax(), float(screen.w) - inset + 0.5f);
        EXPECT_GE(box.y, -0.5f);
        EXPECT_LE(box.yMax(), float(screen.h) + 0.5f);
        ui.HidePanel(name);
        for (int i = 0; i < 40; ++i) engine.Frame(1.0 / 60);
      }
      EXPECT_GE(formsSeen, panels.size() - 2) << "the forms were on screen to be checked";
    }
  }
}

}  // namespace
}  // namespace km::game
