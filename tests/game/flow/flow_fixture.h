#pragma once
// The game's scenes from the shipped assets on a headless engine, with the SDK receiver
// (and an operate-event handler, so channel records reach their callbacks) and an
// in-memory store. The channel is answered by the test with `Channel(json)`.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/activity.h"
#include "engine/store/prefs.h"
#include "engine/ui/button.h"
#include "game/bridge/bridge_views.h"
#include "game/bridge/client_ide_message.h"
#include "game/ui/ui_manager.h"
#include "tests/game/menu_driver.h"

namespace km::game::testing {

class TestOperate : public OperateEventHandler {
 public:
  void AcceptOperate(const std::string&) override {}
};

class FlowTest : public ::testing::Test, public MenuDriver {
 protected:
  FlowTest() : MenuDriver(engine, 3) {
    Prefs::UseMemory();
    Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
    Entity* e = engine.CreateEntity("ClientIdeMessage");
    receiver = e->AddComponent<ClientIdeMessage>();
    if (!receiver->OperateHandler()) engine.CreateEntity("NexaOperate", e)->AddComponent<TestOperate>();
  }

  void Frame() { engine.Frame(1.0 / 60.0); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
  // Loads the scene and runs the frame that starts it.
  void Load(const std::string& scene) {
    engine.LoadScene(scene);
    engine.ApplyPendingSceneLoad();
    Frame();
  }
  std::string Scene() { return engine.ActiveScene().Name(); }
  // Serves one pending channel callback with this record, as the SDK does.
  void Channel(const std::string& json) {
    host::Deliver("ClientIdeMessage", "callChannel", json);
    Frame();
  }
  void Deliver(const std::string& method, const std::string& text) {
    host::Deliver("ClientIdeMessage", method, text);
    Frame();
  }
  int SentCount(const std::string& method, const std::string& text = "\x01any") {
    int n = 0;
    for (auto& s : host::HostBridge::Of(engine).Sent())
      n += s.method == method && (text == "\x01any" || s.text == text);
    return n;
  }
  // Runs frames until the active scene is `name` or `limit` seconds passed; the seconds.
  double SecondsUntilScene(const std::string& name, double limit) {
    double t = 0;
    while (Scene() != name && t < limit) Frame(), t += 1.0 / 60.0;
    return t;
  }

  Engine engine;
  LogCapture log;
  ClientIdeMessage* receiver = nullptr;
};

}  // namespace km::game::testing
