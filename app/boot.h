#pragma once
// The program's start-up and shut-down steps. Each module adds its own from its file
// (app/boot_<module>.cpp) with a static BootStep, so the order lives in one table:
//
//   10 log and data directory     50 host and bridge
//   20 persistent store           60 language and UI
//   30 assets and build list      70 window, drawing, input
//   40 audio                      90 the first scene
//
// Shut-down steps run in reverse order after the last frame.
#include <functional>
#include <string>

#include "app/options.h"

namespace km {
class Engine;
}

namespace km::app {

struct BootContext {
  const Options& options;
  Engine& engine;
  std::string dataDir;   // resolved by the log/data step
  int exitCode = 0;      // set with a failed step
};

using BootFn = std::function<bool(BootContext&)>;  // false: stop, exit with exitCode
using ShutdownFn = std::function<void(BootContext&)>;

struct BootStep {
  BootStep(int order, std::string name, BootFn boot, ShutdownFn shutdown = nullptr);
};

// Runs the steps in order; false when one failed.
bool RunBootSteps(BootContext& ctx);
void RunShutdownSteps(BootContext& ctx);

// The loop that drives frames in a window; set by the drawing module. Returns the exit code.
using WindowRunner = std::function<int(BootContext&)>;
void SetWindowRunner(WindowRunner runner);
const WindowRunner& GetWindowRunner();

}  // namespace km::app
