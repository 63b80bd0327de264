#include "app/app.h"

#include <fmt/format.h>

#include <csignal>

#include "app/boot.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"
#include "engine/core/random.h"
#include "engine/core/scenario.h"

namespace km::app {

namespace {
volatile std::sig_atomic_t gInterrupted = 0;
void OnSignal(int) { gInterrupted = 1; }

// Headless: fixed frame times, a script or a number of frames.
int RunHeadless(BootContext& ctx) {
  const Options& options = ctx.options;
  Engine& engine = ctx.engine;
  // An interrupt ends a script's frames too (through the quit request), so Ctrl-C and
  // SIGTERM stop a long `frames` command and the shut-down steps still save.
  auto frame = [&] {
    if (gInterrupted) {
      engine.RequestQuit(0);
      return;
    }
    engine.Frame(options.frameTime);
  };
  if (!options.script.empty()) return PlayScript(ctx, frame);
  long long n = 0;
  while (!engine.QuitRequested() && !gInterrupted && (options.frames < 0 || n < options.frames)) {
    frame();
    ++n;
  }
  return 0;
}
}  // namespace

bool Interrupted() { return gInterrupted != 0; }

int PlayScript(BootContext& ctx, const std::function<void()>& frame) {
  const std::string& file = ctx.options.script;
  std::string text, error;
  if (!ReadWholeFile(file, kMaxScriptFileBytes, text, error)) {
    Log::Error("the script '" + Quote(file) + "' " + error);
    return 2;
  }
  ScenarioResult r = RunScenario(text, file, ctx.engine, frame);
  if (!r.ok) {
    Log::Error("scenario failed: " + r.message);
    return 1;
  }
  if (gInterrupted) {
    Log::Error("scenario interrupted before its end: " + Quote(file));
    return 1;
  }
  Log::Info("scenario passed: " + Quote(file));
  return 0;
}

LogLevel ConsoleLevel(const Options& options) {
  if (options.verbose) return LogLevel::Debug;
  if (options.quiet) return LogLevel::Error;
  // Runs for automation (headless, offscreen, scripted) keep every info line on the console,
  // where scripts and tests read them; a player's window shows what needs their attention.
  bool automated = options.headless || options.offscreen || !options.script.empty();
  return automated ? LogLevel::Info : LogLevel::Warning;
}

int Run(const Options& options) {
  Log::SetConsoleLevel(ConsoleLevel(options));
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  Random::Shared().Seed(options.seed);

  Engine engine;
  BootContext ctx{options, engine, options.dataDir};
  if (!RunBootSteps(ctx)) {
    RunShutdownSteps(ctx);
    return ctx.exitCode;
  }
  int code;
  if (options.headless) {
    code = RunHeadless(ctx);
  } else if (GetWindowRunner()) {
    code = GetWindowRunner()(ctx);
  } else {
    std::fprintf(stderr, "kestrel-moto: this build has no window; run with --headless\n");
    code = 2;
  }
  if (engine.QuitRequested() && code == 0) code = engine.QuitCode();
  RunShutdownSteps(ctx);
  return code;
}

}  // namespace km::app
