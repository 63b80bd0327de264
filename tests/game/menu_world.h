#pragma once
// The game's menus on a headless engine with the shipped layouts: the SDK receiver kept
// across scenes, the desktop SDK stand-in answering the bridge, and a wall clock of the
// test's own (noon on 24 December 2026) that moves with every menu frame. The safe-area inset
// is the panel base's business, tested with it; here the forms keep their laid-out size.
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/host/activity.h"
#include "engine/ui/text.h"
#include "game/bridge/bridge_views.h"
#include "game/bridge/client_ide_message.h"
#include "game/bridge/desktop_sdk.h"
#include "game/ui/safe_area.h"
#include "tests/game/menu_driver.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {

// Stands in for the publisher's operate-event handler, so that channel records and pictures
// reach their callbacks, with no default pictures of its own.
class MenuOperateStub : public OperateEventHandler {
 public:
  KM_COMPONENT(MenuOperateStub)
  void AcceptOperate(const std::string&) override {}
};

class MenuWorld : public ::testing::Test, public RideWorld, public MenuDriver {
 protected:
  static inline const DateTime kNoon{2026, 12, 24, 12, 0, 0};

  // `stubOperateHandler`: the handler made from the template gives way to the stand-in.
  explicit MenuWorld(bool stubOperateHandler = true)
      : MenuDriver(engine), stubOperateHandler_(stubOperateHandler) {}

  void SetUp() override {
    // The shared random source as a fresh run has it, so a test sees the same bags, prizes
    // and wheels whichever tests ran before it in the same process.
    Random::Shared() = Random();
    Clock::Set(kNoon);
    Entity* receiver = engine.CreateEntity("ClientIdeMessage");
    receiver->AddComponent<ClientIdeMessage>();
    if (stubOperateHandler_) {
      if (Entity* made = receiver->Find("NexaOperate")) DestroyImmediate(made);
      Entity* handlerEntity = engine.CreateEntity("NexaOperate", receiver);
      handlerEntity->AddComponent<MenuOperateStub>()->defaultPictures.resize(3);
    }
    engine.KeepAcrossScenes(receiver);
    sdk = game::DesktopSdk::Install(engine, settings);
    SetSafeSizeSource([](SafeSizeCallback) {});
  }
  void TearDown() override {
    SetSafeSizeSource(nullptr);
    Clock::UseSystem();
  }
  // One frame of 1/60 s, the wall clock moving with it.
  void MenuFrame() override {
    Clock::Advance(1.0 / 60);
    Frame();
  }

  static BrawnManager& store() { return BrawnManager::Instance(); }
  bool Sent(const std::string& method, const std::string& text) {
    for (auto& s : host::HostBridge::Of(engine).Sent())
      if (s.method == method && s.text == text) return true;
    return false;
  }
  bool Open(const char* key) {
    BasePanel* p = UIManager::Instance().Find(key);
    return p && p->entity().ActiveInHierarchy();
  }
  static std::string Shows(const Ref<Text>& t) { return t ? t->GetText() : "<no text>"; }

  game::DesktopSdkSettings settings;
  std::shared_ptr<game::DesktopSdk> sdk;

 private:
  bool stubOperateHandler_;
};

}  // namespace km::game::testing
