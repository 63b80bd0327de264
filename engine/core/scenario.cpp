/*
 * Plays a text script against a running engine and reports the first failure with its file and
 * line. RunScenario parses the whole text, starts a log capture for the texts the script will ask
 * about, checks each command word against the registry, and only then runs the lines in order.
 * Commands live in one process-wide map filled by static registrars; they signal failure by
 * throwing ScenarioFailure, which the runner turns into a result. The capture has to start before
 * the first command, since it sees only lines written after its sink is added.
 */
#include "engine/core/scenario.h"

#include <mutex>

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/core/engine.h"

namespace km {

namespace {
// A function-local static is built on first use, so a registrar in another source file can
// register during static initialisation whatever order the files are initialised in.
std::map<std::string, ScenarioCommands::Entry>& Registry() {
  static std::map<std::string, ScenarioCommands::Entry> r;
  return r;
}
}  // namespace

void ScenarioCommands::Register(const std::string& name, std::string usage, ScenarioCommand fn) {
  Registry()[name] = {std::move(usage), std::move(fn)};
}
const std::map<std::string, ScenarioCommands::Entry>& ScenarioCommands::All() { return Registry(); }

bool ScenarioContext::QuitRequested() const { return engine_.QuitRequested(); }

double ScenarioContext::Number(const std::string& text, const char* what) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.5x" leaves `end` on the x and fails.
  // Empty text needs its own test because `end` then already points at the terminator. "inf",
  // "nan" and an overflow such as "1e999" do parse, and isfinite turns them away.
  if (text.empty() || *end != '\0' || !std::isfinite(v))
    Fail(fmt::format("{} must be a number, got '{}'", what, text));
  return v;
}

long long ScenarioContext::Integer(const std::string& text, const char* what) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would fail a
  // good number. An overflowing value comes back clamped with `end` on the terminator, which
  // leaves errno as the only sign.
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE)
    Fail(fmt::format("{} must be an integer, got '{}'", what, text));
  return v;
}

void ScenarioContext::Arity(const std::vector<std::string>& args, size_t min, size_t max,
                            const char* usage) {
  if (args.size() < min || args.size() > max) Fail(fmt::format("usage: {}", usage));
}

std::vector<ScenarioLine> ParseScenario(const std::string& text, const std::string& file) {
  std::vector<ScenarioLine> out;
  int number = 0;
  size_t pos = 0;
  // Blank and comment lines pass through here too, so `number` stays equal to the line number in
  // the file. The `<=` lets empty text, or the end after a final newline, make one harmless pass
  // without words.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++number;
    std::vector<std::string> words;
    std::string cur;
    // `inWord` is kept apart from `cur` so that "" still counts as a word, an empty argument.
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (quoted) {
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          cur += line[++i];
        } else if (c == '"') {
          // A closing quote does not end the word: a"b c"d gives the single word `ab cd`.
          quoted = false;
        } else {
          cur += c;
        }
        continue;
      }
      // Outside quotes a '#' ends the line even inside a word; the part before it is still pushed
      // after the loop.
      if (c == '#') break;
      if (c == '"') {
        quoted = true;
        // Counting '\r' as a space keeps it off the last word of a line in files with CRLF
        // endings.
        inWord = true;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        if (inWord) words.push_back(cur), cur.clear(), inWord = false;
      } else {
        cur += c;
        inWord = true;
      }
    }
    if (quoted) throw ScenarioFailure(fmt::format("{}:{}: unterminated quote", file, number));
    if (inWord) words.push_back(cur);
    if (!words.empty()) out.push_back({number, std::move(words)});
    if (eol == text.size()) break;
  }
  return out;
}

// The lock covers both fields, because log lines may come from other threads while a command reads
// them. A `seen` flag only goes from false to true, so an early line still counts for an
// expectation much later in the script.
struct ScenarioLog::Sink : LogSink {
  mutable std::mutex mutex;
  std::vector<std::pair<std::string, bool>> watched;  // text, seen
  std::string last;
  void Write(LogLevel, std::string_view line) override {
    std::lock_guard lock(mutex);
    for (auto& [text, seen] : watched)
      if (!seen && line.find(text) != std::string_view::npos) seen = true;
    // The search above reads the full line; only the copy kept for messages is cut to 2000 bytes.
    last.assign(line.substr(0, 2000));
  }
};

ScenarioLog::ScenarioLog(std::vector<std::string> watched) : sink_(std::make_shared<Sink>()) {
  // The list is complete before the sink is added, so no line can arrive while it grows or be
  // missed by a later entry.
  for (auto& t : watched) sink_->watched.emplace_back(std::move(t), false);
  Log::AddSink(sink_);
}
ScenarioLog::~ScenarioLog() { Log::RemoveSink(sink_); }

bool ScenarioLog::Contains(const std::string& text) const {
  std::lock_guard lock(sink_->mutex);
  // Compares whole watched texts, not log lines. A text named twice has two entries whose flags
  // change together, so returning the first is enough.
  for (auto& [t, seen] : sink_->watched)
    if (t == text) return seen;
  return false;
}

std::string ScenarioLog::LastLine() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->last;
}

ScenarioResult RunScenario(const std::string& text, const std::string& file, Engine& engine,
                           std::function<void()> frame) {
  std::vector<ScenarioLine> lines;
  try {
    lines = ParseScenario(text, file);
  } catch (const ScenarioFailure& f) {
    // The parser's message already carries file and line, so it goes out unchanged.
    return {false, f.what()};
  }
  // Only the texts the script looks for are watched: a long run keeps no lines.
  std::vector<std::string> watched;
  // `words[0]` exists because the parser drops lines without words. An expectation with the wrong
  // number of words is not watched; its own Arity check fails it when it runs.
  for (auto& l : lines)
    if ((l.words[0] == "expect-log" || l.words[0] == "expect-no-log") && l.words.size() == 2)
      watched.push_back(l.words[1]);
  ScenarioLog capture(std::move(watched));
  const auto& commands = ScenarioCommands::All();
  for (auto& l : lines)
    if (!commands.count(l.words[0]))
      return {false, fmt::format("{}:{}: unknown command '{}'", file, l.number, l.words[0])};
  // One context serves the whole run, which is what lets `vars` carry values from one command to
  // the next.
  ScenarioContext ctx(engine, std::move(frame), capture);
  for (auto& l : lines) {
    std::vector<std::string> args(l.words.begin() + 1, l.words.end());
    try {
      commands.at(l.words[0]).fn(ctx, args);
    } catch (const ScenarioFailure& f) {
      return {false, fmt::format("{}:{}: {}: {}", file, l.number, l.words[0], f.what())};
    } catch (const std::exception& e) {
      // A fault below the command (a hook, a parser) fails the run at this line, not the
      // program.
      return {false, fmt::format("{}:{}: {}: stopped by an error: {}", file, l.number,
                                 l.words[0], e.what())};
    }
    // A quit ends the script early and counts as success: the remaining lines, expectations
    // included, are not run.
    if (engine.QuitRequested()) break;
  }
  return {};
}

// ---------------------------------------------------------------- the core commands

namespace {
// Writes a parent before its children. Padding an empty string to `depth * 2` makes the indent, so
// depth 1 gives two spaces and depth 2 gives four.
void DumpTree(const Entity& e, int depth, std::string& out) {
  out += fmt::format("{:{}}{}{} [tag {}, layer {}]", "", depth * 2, e.Name(),
                     e.ActiveSelf() ? "" : " (inactive)", e.Tag(), e.Layer());
  for (auto& c : e.Components()) out += fmt::format(" {}", c->TypeName());
  out += "\n";
  for (auto& ch : e.Children()) DumpTree(*ch, depth + 1, out);
}

ScenarioRegistrar frames{"frames", "frames N", [](ScenarioContext& ctx, const auto& a) {
                           ScenarioContext::Arity(a, 1, 1, "frames N");
                           long long n = ScenarioContext::Integer(a[0], "N");
                           if (n < 0) ScenarioContext::Fail("N must be 0 or more, got " + a[0]);
                           // RunFrames checks for a quit before each frame, so fewer than N may
                           // run.
                           ctx.RunFrames(n);
                         }};
ScenarioRegistrar seconds{
    "seconds", "seconds S (real seconds of frames)", [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "seconds S");
      double s = ScenarioContext::Number(a[0], "S");
      if (s < 0) ScenarioContext::Fail("S must be 0 or more, got " + a[0]);
      // The 1e-9 slack keeps a sum of frame times that lands a rounding error short of `end` from
      // costing one more frame. With S = 0 no frame runs.
      double end = ctx.engine().time().unscaledTime + s;
      while (ctx.engine().time().unscaledTime + 1e-9 < end && !ctx.QuitRequested()) ctx.RunFrame();
    }};
ScenarioRegistrar clock{
    "clock", "clock set \"yyyy/MM/dd HH:mm:ss\" | clock advance SECONDS | clock system",
    [](ScenarioContext&, const auto& a) {
      // This only bounds the count; each form below checks its own, so `clock system now` passes
      // here and ends in the usage failure.
      ScenarioContext::Arity(a, 1, 2, "clock set TIME | clock advance SECONDS | clock system");
      if (a[0] == "set" && a.size() == 2) {
        auto t = DateTime::Parse(a[1]);
        if (!t) ScenarioContext::Fail("time must read yyyy/MM/dd HH:mm:ss, got '" + a[1] + "'");
        Clock::Set(*t);
      } else if (a[0] == "advance" && a.size() == 2) {
        Clock::Advance(ScenarioContext::Number(a[1], "SECONDS"));
      } else if (a[0] == "system" && a.size() == 1) {
        Clock::UseSystem();
      } else {
        ScenarioContext::Fail("usage: clock set TIME | clock advance SECONDS | clock system");
      }
    }};
ScenarioRegistrar expectLog{
    "expect-log", "expect-log \"text\" (a line seen since the script started)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "expect-log TEXT");
      // Looks back only and runs no frames, so the script must run the frames that produce the
      // line first. The lookup works because RunScenario took the watched text from this same
      // parsed word.
      if (!ctx.log().Contains(a[0])) {
        std::string line = ctx.log().LastLine();
        std::string last = line.empty() ? "no log lines" : "last line: " + line;
        ScenarioContext::Fail(fmt::format("expected a log line containing '{}', saw {}", a[0], last));
      }
    }};
ScenarioRegistrar expectNoLog{
    "expect-no-log", "expect-no-log \"text\"", [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "expect-no-log TEXT");
      // Covers the time from the start of the script to this command; a line logged later does not
      // fail it.
      if (ctx.log().Contains(a[0]))
        ScenarioContext::Fail(fmt::format("expected no log line containing '{}', saw one", a[0]));
    }};
ScenarioRegistrar expectScene{
    "expect-scene", "expect-scene NAME", [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "expect-scene NAME");
      const std::string& seen = ctx.engine().ActiveScene().Name();
      if (seen != a[0])
        ScenarioContext::Fail(fmt::format("expected scene '{}', saw '{}'", a[0], seen));
    }};
ScenarioRegistrar loadScene{"load-scene", "load-scene NAME", [](ScenarioContext& ctx, const auto& a) {
                              ScenarioContext::Arity(a, 1, 1, "load-scene NAME");
                              if (!ctx.engine().LoadScene(a[0]))
                                ScenarioContext::Fail("scene '" + a[0] + "' is not in the build list");
                              // One frame runs before the command returns, so the next script line
                              // meets an engine that has gone through a frame since the load.
                              ctx.RunFrame();
                            }};
ScenarioRegistrar timeScale{"time-scale", "time-scale S", [](ScenarioContext&, const auto& a) {
                              ScenarioContext::Arity(a, 1, 1, "time-scale S");
                              Time::SetTimeScale(ScenarioContext::Number(a[0], "S"));
                            }};
ScenarioRegistrar expectTimeScale{
    "expect-time-scale", "expect-time-scale S [TOLERANCE] (the game's time scale)",
    [](ScenarioContext&, const auto& a) {
      ScenarioContext::Arity(a, 1, 2, "expect-time-scale S [TOLERANCE]");
      double want = ScenarioContext::Number(a[0], "S");
      double tolerance = a.size() > 1 ? ScenarioContext::Number(a[1], "TOLERANCE") : 1e-6;
      double seen = Time::timeScale();
      // Written as a negated `<=` so that a NaN scale fails; `>` would be false for NaN and let it
      // pass. With S 0.5 and tolerance 0.05, a scale of 0.52 passes.
      if (!(std::fabs(seen - want) <= tolerance))
        ScenarioContext::Fail(fmt::format("expected the time scale {}, saw {}", want, seen));
    }};
ScenarioRegistrar dumpTree{"dump-tree", "dump-tree (the entity tree to the log)",
                           [](ScenarioContext& ctx, const auto& a) {
                             ScenarioContext::Arity(a, 0, 0, "dump-tree");
                             std::string out = "entity tree of '" +
                                               ctx.engine().ActiveScene().Name() + "':\n";
                             // The tree is gathered in one string and logged by a single call, so
                             // other log lines cannot fall between its rows.
                             ctx.engine().ForEachRoot([&](Entity& e) { DumpTree(e, 1, out); });
                             Log::Info(out);
                           }};
ScenarioRegistrar echo{"log", "log TEXT... (writes a line to the log)",
                       [](ScenarioContext&, const auto& a) {
                         std::string s;
                         // Puts one space between words, whatever spacing the script had; with no
                         // words it logs an empty line.
                         for (auto& w : a) s += (s.empty() ? "" : " ") + w;
                         Log::Info(s);
                       }};
}  // namespace

}  // namespace km
