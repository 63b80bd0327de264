#pragma once
// The menu scene loaded headless from the build list, as the game loads it, for benchmarks of
// its panels: the store in memory, the log quiet, the asset roots put back afterwards.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"

namespace km::bench {

class MenuWorld {
 public:
  MenuWorld() {
    Log::SetConsole(false);
    Prefs::UseMemory();
    saved_ = Resources::Roots();
    Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
    engine = std::make_unique<Engine>();
    engine->SetBuildList(LoadBuildList());
    InstallSceneBuilder(*engine);
    engine->LoadScene("MenuScene");
    engine->ApplyPendingSceneLoad();
    Frames(30);
  }
  ~MenuWorld() {
    engine.reset();
    Resources::SetRoots(saved_);
    Log::SetConsole(true);
  }
  MenuWorld(const MenuWorld&) = delete;
  MenuWorld& operator=(const MenuWorld&) = delete;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60);
  }
  std::unique_ptr<Engine> engine;

 private:
  LogCapture quiet_;
  std::vector<std::string> saved_;
};

}  // namespace km::bench
