#include "app/app.h"

#include <fmt/format.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scenario.h"

namespace km::app {

namespace {
volatile std::sig_atomic_t gInterrupted = 0;
void OnSignal(int) { gInterrupted = 1; }

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}
}  // namespace

int Run(const Options& options) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  Random::Shared().Seed(options.seed);

  if (!options.headless) {
    std::fprintf(stderr,
                 "kestrel-moto: the window is not built yet; run with --headless\n");
    return 2;
  }

  Engine engine;
  engine.time().frameCount = 0;
  auto frame = [&] { engine.Frame(options.frameTime); };

  int code = 0;
  if (!options.script.empty()) {
    std::string text;
    if (!ReadFile(options.script, text)) {
      Log::Error("cannot read the script '" + options.script + "'");
      return 2;
    }
    ScenarioResult r = RunScenario(text, options.script, engine, frame);
    if (!r.ok) {
      Log::Error("scenario failed: " + r.message);
      std::fprintf(stderr, "%s\n", r.message.c_str());
      code = 1;
    } else {
      Log::Info("scenario passed: " + options.script);
    }
  } else {
    long long n = 0;
    while (!engine.QuitRequested() && !gInterrupted && (options.frames < 0 || n < options.frames)) {
      frame();
      ++n;
    }
  }
  if (engine.QuitRequested() && code == 0) code = engine.QuitCode();
  return code;
}

}  // namespace km::app
