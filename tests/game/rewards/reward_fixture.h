#pragma once
// The main menu of a headless engine with the shipped layouts, the desktop SDK stand-in
// answering the bridge and a wall clock of the test's own: what the reward panels open over.
#include <string>

#include "engine/core/clock.h"
#include "engine/host/activity.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/bridge/bridge_views.h"
#include "game/bridge/client_ide_message.h"
#include "game/bridge/desktop_sdk.h"
#include "game/panels/main_panel.h"
#include "game/ui/safe_area.h"
#include "game/ui/tips_panel.h"
#include "tests/game/menu_driver.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {

class RewardOperateStub : public OperateEventHandler {
 public:
  KM_COMPONENT(RewardOperateStub)
  void AcceptOperate(const std::string&) override {}
};

class RewardWorld : public ::testing::Test, public RideWorld, public MenuDriver {
 protected:
  RewardWorld() : MenuDriver(engine) {}
  void SetUp() override {
    Clock::Set(DateTime{2026, 12, 24, 12, 0, 0});
    Entity* receiver = engine.CreateEntity("ClientIdeMessage");
    receiver->AddComponent<ClientIdeMessage>();
    if (Entity* made = receiver->Find("NexaOperate")) DestroyImmediate(made);
    Entity* handlerEntity = engine.CreateEntity("NexaOperate", receiver);
    handlerEntity->AddComponent<RewardOperateStub>()->defaultPictures.resize(3);
    engine.KeepAcrossScenes(receiver);
    sdk = game::DesktopSdk::Install(engine, settings);
    SetSafeSizeSource([](SafeSizeCallback) {});
    Prefs::SetInt("FirstTestValue", 1);
    BrawnManager::Instance().SetGetBrawnsTime(Clock::Now().Format());
  }
  void TearDown() override {
    SetSafeSizeSource(nullptr);
    Clock::UseSystem();
  }
  static BrawnManager& store() { return BrawnManager::Instance(); }
  // One frame of 1/60 s, the wall clock moving with it.
  void MenuFrame() override {
    Clock::Advance(1.0 / 60);
    Frame();
  }
  Button* ButtonAt(BasePanel* p, const std::string& path) {
    Entity* e = p ? p->entity().Find(path) : nullptr;
    EXPECT_NE(e, nullptr) << path;
    return e ? e->GetComponent<Button>() : nullptr;
  }
  bool Sent(const std::string& method, const std::string& text) {
    for (auto& s : host::HostBridge::Of(engine).Sent())
      if (s.method == method && s.text == text) return true;
    return false;
  }
  bool Open(const char* key) {
    BasePanel* p = UIManager::Instance().Find(key);
    return p && p->entity().ActiveInHierarchy();
  }
  // Takes the open reward tip with its get button; returns what it showed.
  std::string TakeTip() {
    auto* tip = UIManager::Instance().GetPanel<TipsPanel>();
    if (!tip || !tip->entity().ActiveInHierarchy()) return "<no tip>";
    std::string shown = tip->countText->GetText();
    Click(tip->getBtn.Get());
    Tick(40);
    return shown;
  }
  // The picture of the open reward tip ("Pictures/coin", "Pictures/energy").
  static std::string TipIcon() {
    auto* tip = UIManager::Instance().Find("TipsPanel");
    auto* t = dynamic_cast<TipsPanel*>(tip);
    return t && t->image ? t->image->sprite.path : "<no tip>";
  }
  static std::string Shows(const Ref<Text>& t) { return t ? t->GetText() : "<no text>"; }

  game::DesktopSdkSettings settings;
  std::shared_ptr<game::DesktopSdk> sdk;
};

}  // namespace km::game::testing
