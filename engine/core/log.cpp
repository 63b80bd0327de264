#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace km {

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace {
struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  bool console = true;
  LogLevel consoleLevel = LogLevel::Info;
  ConsoleColours consoleColours = DetectConsoleColours(2);
  FILE* file = nullptr;
  ~LogState() {
    if (file) std::fclose(file);
  }
};
LogState& State() {
  static LogState s;
  return s;
}
// The level tag in the colour players expect (warnings yellow, errors red), the markup as
// the console can show it.
void WriteConsole(const LogState& s, LogLevel level, std::string_view line) {
  std::string text = ConsoleText(line, s.consoleColours);
  const char* tagColour = "";
  if (s.consoleColours != ConsoleColours::None) {
    if (level == LogLevel::Warning) tagColour = "\x1b[33m";
    if (level == LogLevel::Error) tagColour = "\x1b[1;31m";
    if (level == LogLevel::Debug) tagColour = "\x1b[2m";
  }
  std::fprintf(stderr, "%s[%s]%s %s\n", tagColour, ToString(level), *tagColour ? "\x1b[0m" : "",
               text.c_str());
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  auto& s = State();
  std::vector<std::shared_ptr<LogSink>> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (s.console && level >= s.consoleLevel) WriteConsole(s, level, line);
    if (s.file) {
      std::fprintf(s.file, "[%s] %.*s\n", ToString(level), int(line.size()), line.data());
      std::fflush(s.file);
    }
    sinks = s.sinks;
  }
  for (auto& sink : sinks) sink->Write(level, line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(State().mutex);
  State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(State().mutex);
  auto& v = State().sinks;
  v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}

void Log::SetConsole(bool on) {
  std::lock_guard lock(State().mutex);
  State().console = on;
}

void Log::SetConsoleLevel(LogLevel least) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = least;
}

void Log::SetConsoleColours(ConsoleColours colours) {
  std::lock_guard lock(State().mutex);
  State().consoleColours = colours;
}

bool Log::OpenFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  std::lock_guard lock(State().mutex);
  if (State().file) std::fclose(State().file);
  State().file = f;
  return true;
}

struct LogCapture::Sink : LogSink {
  mutable std::mutex mutex;
  std::vector<LogLine> lines;
  void Write(LogLevel level, std::string_view line) override {
    std::lock_guard lock(mutex);
    lines.push_back({level, std::string(line)});
  }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Log::AddSink(sink_); }
LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->lines;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(sink_->mutex);
  for (auto& l : sink_->lines)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(sink_->mutex);
  int n = 0;
  for (auto& l : sink_->lines)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->mutex);
  sink_->lines.clear();
}

}  // namespace km
