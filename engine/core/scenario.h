#pragma once
// Scenario scripts: one command a line, played against a running engine. Modules register
// their own commands; docs/automation.md lists them all.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace km {

class Engine;

// Thrown by a command when an expectation fails or its arguments are wrong.
struct ScenarioFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a script asks of the log ("expect-log TEXT": a line seen since the script started),
// kept for a run of any length without keeping the lines: for each text the script names,
// whether a line held it; and the last line, for messages.
class ScenarioLog {
 public:
  explicit ScenarioLog(std::vector<std::string> watched);
  ~ScenarioLog();
  ScenarioLog(const ScenarioLog&) = delete;
  ScenarioLog& operator=(const ScenarioLog&) = delete;
  // True when a line held `text` since the script started. A text the script does not
  // name is not watched: false.
  bool Contains(const std::string& text) const;
  std::string LastLine() const;  // empty before the first line

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

class ScenarioContext {
 public:
  ScenarioContext(Engine& engine, std::function<void()> frame, const ScenarioLog& log)
      : engine_(engine), frame_(std::move(frame)), log_(log) {}
  Engine& engine() { return engine_; }
  // Runs one whole frame the way the program does (drawing included in a window).
  void RunFrame() { frame_(); }
  void RunFrames(long long n) {
    for (long long i = 0; i < n && !QuitRequested(); ++i) frame_();
  }
  bool QuitRequested() const;
  const ScenarioLog& log() const { return log_; }
  [[noreturn]] static void Fail(const std::string& what) { throw ScenarioFailure(what); }
  // Helpers for argument checking.
  static double Number(const std::string& text, const char* what);
  static long long Integer(const std::string& text, const char* what);
  static void Arity(const std::vector<std::string>& args, size_t min, size_t max,
                    const char* usage);
  // Free-form values modules keep between commands (the SDK policy, say).
  std::map<std::string, std::string>& vars() { return vars_; }

 private:
  Engine& engine_;
  std::function<void()> frame_;
  const ScenarioLog& log_;
  std::map<std::string, std::string> vars_;
};

using ScenarioCommand =
    std::function<void(ScenarioContext&, const std::vector<std::string>& args)>;

class ScenarioCommands {
 public:
  // Registers `name` (first word of a line). Later registrations replace earlier ones.
  static void Register(const std::string& name, std::string usage, ScenarioCommand fn);
  struct Entry {
    std::string usage;
    ScenarioCommand fn;
  };
  static const std::map<std::string, Entry>& All();
};

// Registers commands from a static initialiser: `static ScenarioRegistrar r{"name", ...};`
struct ScenarioRegistrar {
  ScenarioRegistrar(const std::string& name, std::string usage, ScenarioCommand fn) {
    ScenarioCommands::Register(name, std::move(usage), std::move(fn));
  }
};

struct ScenarioLine {
  int number;
  std::vector<std::string> words;
};

// Splits a script into commands: '#' starts a comment, "double quotes" group words (with
// \" and \\ inside). Throws ScenarioFailure naming the line on bad quoting.
std::vector<ScenarioLine> ParseScenario(const std::string& text, const std::string& file);

struct ScenarioResult {
  bool ok = true;
  std::string message;  // "file:line: expected ..., saw ..." on failure
};

// Plays a script. Every command must exist (checked before anything runs).
ScenarioResult RunScenario(const std::string& text, const std::string& file, Engine& engine,
                           std::function<void()> frame);

}  // namespace km
