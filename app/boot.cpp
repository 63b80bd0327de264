/*
 * Collects the steps that static BootStep objects register, then sorts and runs them; shut-down
 * walks the same sorted list backwards. The list and the window runner are shared by the whole
 * process.
 */
#include "app/boot.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace km::app {

namespace {
struct Entry {
  int order;
  std::string name;
  BootFn boot;
  ShutdownFn shutdown;
  bool ran = false;
};
// Built on first use, so BootStep objects in other files can register during static
// initialization, whichever file comes first.
std::vector<Entry>& Steps() {
  static std::vector<Entry> s;
  return s;
}
WindowRunner& Runner() {
  static WindowRunner r;
  return r;
}
}  // namespace

BootStep::BootStep(int order, std::string name, BootFn boot, ShutdownFn shutdown) {
  Steps().push_back({order, std::move(name), std::move(boot), std::move(shutdown)});
}

bool RunBootSteps(BootContext& ctx) {
  auto& steps = Steps();
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Entry& a, const Entry& b) { return a.order < b.order; });
  for (auto& s : steps) {
    // Set before the call, so a step that fails midway still gets its shut-down.
    s.ran = true;
    if (s.boot && !s.boot(ctx)) {
      Log::Error("start-up stopped at '" + s.name + "'");
      if (ctx.exitCode == 0) ctx.exitCode = 2;
      return false;
    }
  }
  return true;
}

void RunShutdownSteps(BootContext& ctx) {
  auto& steps = Steps();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if (it->ran && it->shutdown) it->shutdown(ctx);
    it->ran = false;
  }
}

void SetWindowRunner(WindowRunner runner) { Runner() = std::move(runner); }
const WindowRunner& GetWindowRunner() { return Runner(); }

}  // namespace km::app
