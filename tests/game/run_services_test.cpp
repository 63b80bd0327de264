// What lives once per run lives once per engine: two engines in one process (two runs of a
// test) each have their own progress store, audio manager, language, receiver with its
// recorded camera size, safe-area source, panel manager and asset cache, and an engine made
// after another one ended starts from a fresh run without anything reset by hand.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/audio/bk_music.h"
#include "game/bridge/client_ide_message.h"
#include "game/locale/current_language.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/language_manager.h"
#include "game/ui/safe_area.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

// Runs `fn` inside one frame of `engine`, where that engine is the current one, as every
// component hook of its run sees it.
void InFrameOf(Engine& engine, const std::function<void()>& fn) {
  Engine::HookId id = engine.AddStageHook(Stage::AfterUpdate, fn);
  engine.Frame(1.0 / 60);
  engine.RemoveStageHook(id);
}

// What one run holds once it has started: its own managers, made by its own scene.
struct GameRun {
  explicit GameRun(std::optional<Language> lang) {
    LanguageManager::SetOverride(lang);  // this engine is the current one while it is made
    receiver = engine.CreateEntity("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
    music = engine.CreateEntity("BKMusic")->AddComponent<BKMusic>();
    engine.CreateEntity("LanguageManager")->AddComponent<LanguageManager>();
    SetSafeSizeSource([this](SafeSizeCallback cb) { safeAsks.push_back(std::move(cb)); });
  }
  Engine engine;
  ClientIdeMessage* receiver = nullptr;
  BKMusic* music = nullptr;
  std::vector<SafeSizeCallback> safeAsks;
};

TEST(RunServices, TwoEnginesInOneProcessShareNoGameState) {
  Prefs::UseMemory();
  LogCapture quiet;
  GameRun a(Language::Chinese);
  GameRun b(Language::English);  // made while `a` lives: now the current engine
  InFrameOf(a.engine, [] {});
  InFrameOf(b.engine, [] {});

  // Each engine's own managers are its run's: the second is no duplicate of the first.
  EXPECT_FALSE(a.music->entity().IsDestroyed());
  EXPECT_FALSE(b.music->entity().IsDestroyed());
  EXPECT_FALSE(b.receiver->entity().IsDestroyed());
  EXPECT_EQ(b.engine.FindObjectsOfType<LanguageManager>(true).size(), 1u)
      << "the second run chooses its own language";

  InFrameOf(a.engine, [&] {
    EXPECT_EQ(BKMusic::Instance(), a.music);
    EXPECT_EQ(ClientIdeMessage::Instance(), a.receiver);
    EXPECT_EQ(CurrentLanguage(), Language::Chinese);
    EXPECT_EQ(ChooseText("金币", "Coins"), "金币");
    BrawnManager::Instance().tempLevelId = 7;
    BrawnManager::Instance().tempModeId = 1;
    ClientIdeMessage::OldorthographicSize() = 5;
    UIManager::Instance().canvasTrans();
    RequestSafeSize([](int) {});
  });
  InFrameOf(b.engine, [&] {
    EXPECT_EQ(BKMusic::Instance(), b.music);
    EXPECT_EQ(ClientIdeMessage::Instance(), b.receiver);
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(ChooseText("金币", "Coins"), "Coins");
    EXPECT_EQ(BrawnManager::Instance().tempLevelId, 1) << "the ride choice is the run's";
    EXPECT_EQ(BrawnManager::Instance().tempModeId, 0);
    EXPECT_EQ(ClientIdeMessage::OldorthographicSize(), 0) << "no camera recorded in this run";
    EXPECT_NE(&UIManager::Instance(), a.engine.GetService<UIManager>());
    RequestSafeSize([](int) {});
    RequestSafeSize([](int) {});
  });
  EXPECT_EQ(a.safeAsks.size(), 1u) << "each engine's panels ask their own channel";
  EXPECT_EQ(b.safeAsks.size(), 2u);
  EXPECT_EQ(BrawnManager::Of(a.engine).tempLevelId, 7);
  EXPECT_NE(&BrawnManager::Of(a.engine), &BrawnManager::Of(b.engine));
}

TEST(RunServices, AnEngineMadeAfterAnotherStartsAFreshRun) {
  Prefs::UseMemory();
  LogCapture quiet;
  {
    GameRun first(Language::Chinese);
    InFrameOf(first.engine, [] {
      BrawnManager::Instance().tempLevelId = 4;
      BrawnManager::Instance().SetCoins(250);  // written through to the store
      ClientIdeMessage::OldorthographicSize() = 5;
      EXPECT_TRUE(LanguageManager::isLoad());
      EXPECT_TRUE(Resources::Load("UI/Canvas"));
    });
  }
  Engine next;
  EXPECT_EQ(BKMusic::Instance(), nullptr);
  EXPECT_EQ(ClientIdeMessage::Instance(), nullptr);
  EXPECT_FALSE(LanguageManager::isLoad());
  EXPECT_EQ(CurrentLanguage(), Language::English) << "English until this run's manager starts";
  EXPECT_EQ(ClientIdeMessage::OldorthographicSize(), 0);
  EXPECT_EQ(BrawnManager::Instance().tempLevelId, 1);
  // The store is the device's: what the first run saved is the next run's progress.
  EXPECT_EQ(BrawnManager::Instance().Coins(), 250);

  // The new run's managers take charge instead of removing themselves as duplicates.
  auto* music = next.CreateEntity("BKMusic")->AddComponent<BKMusic>();
  next.CreateEntity("LanguageManager")->AddComponent<LanguageManager>();
  next.Frame(1.0 / 60);
  EXPECT_EQ(BKMusic::Instance(), music);
  EXPECT_TRUE(LanguageManager::isLoad());
}

}  // namespace
}  // namespace km::game
