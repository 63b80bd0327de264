#pragma once
// An engine with the game's asset folders plus a private one for test layouts, and a
// channel that holds safe-area requests until the test answers them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/ui/safe_area.h"
#include "game/ui/ui_manager.h"

namespace km::game::test {

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Resources::Roots();
    dir_ = std::filesystem::temp_directory_path() /
           ("km-panels-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "UI");
    Resources::SetRoots({dir_.string(), KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
    SetSafeSizeSource([this](SafeSizeCallback cb) { channel.push_back(std::move(cb)); });
  }
  void TearDown() override {
    Resources::SetRoots(saved_);
    std::filesystem::remove_all(dir_);
  }
  void WriteLayout(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "UI" / (name + ".json")) << text;
    Resources::ClearCache();
  }
  void AnswerChannel(int safeSize) {
    auto all = std::move(channel);
    channel.clear();
    for (auto& cb : all) cb(safeSize);
  }
  // Runs frames of `step` seconds of real time until `seconds` have passed.
  void Run(double seconds, double step = 0.01) {
    for (double t = 0; t < seconds - 1e-9; t += step) engine.Frame(step);
  }
  void Tap(Entity* e) {
    UiSystem::Get().LayoutAll();
    Vec2 p = e->GetComponent<UiRect>()->ScreenCenter();
    auto& es = UiEventSystem::Get();
    es.PointerDown(0, p);
    engine.Frame(0.01);
    es.PointerUp(0, p);
    engine.Frame(0.01);
  }

  Engine engine;
  LogCapture log;
  std::vector<SafeSizeCallback> channel;

 private:
  std::vector<std::string> saved_;
  std::filesystem::path dir_;
};

}  // namespace km::game::test
