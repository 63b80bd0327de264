/*
 * Takes each log line, cleans it if needed, and hands it to stderr, an optional file and the
 * registered sinks. The settings live in one LogState, reached through State() and guarded by its
 * mutex; cleaning happens before the lock is taken and the sinks are called after it is let go.
 * The file has a running byte count, and when the next line would pass the limit the files are
 * shifted and a fresh one begun. LogCapture registers a sink of its own for as long as it lives.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/log_quote.h"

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
  std::string filePath;
  long long fileBytes = 0;
  long long fileLimit = Log::kDefaultFileLimit;
  ~LogState() {
    if (file) std::fclose(file);
  }
};
// Built on the first call, so a line logged during static initialisation already finds it.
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

// `path` becomes `path.1`, `path.1` becomes `path.2` ... up to the kept number.
void ShiftFiles(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path + "." + std::to_string(Log::kKeptFiles), ec);
  // Highest number first: with three kept, .2 moves to .3 and then .1 to .2, so no file lands on
  // one that has yet to move. Errors in ec are ignored, since a number may not exist yet.
  for (int i = Log::kKeptFiles - 1; i >= 1; --i)
    std::filesystem::rename(path + "." + std::to_string(i), path + "." + std::to_string(i + 1), ec);
  std::filesystem::rename(path, path + ".1", ec);
}

// Under the state's lock.
void RotateFile(LogState& s) {
  // Closed before the shift, because an open handle would go on writing to the renamed file. If
  // the reopen fails, s.file stays null and nothing more goes to a file until OpenFile succeeds.
  std::fclose(s.file);
  ShiftFiles(s.filePath);
  s.file = std::fopen(s.filePath.c_str(), "a");
  s.fileBytes = 0;
}

// Control characters the program did not mean (anything but its own line breaks and
// tabs) are escaped; an overlong line is cut.
bool NeedsCleaning(std::string_view line) {
  if (line.size() > Log::kMaxLineBytes) return true;
  for (char ch : line) {
    auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) return true;
  }
  return false;
}
std::string Clean(std::string_view line) {
  std::string_view kept = line.substr(0, Log::kMaxLineBytes);
  std::string out;
  size_t start = 0;
  // Escape piece by piece, keeping the line breaks and tabs themselves.
  for (size_t i = 0; i <= kept.size(); ++i) {
    // The extra pass at i == kept.size() flushes the last piece, which has no break after it.
    if (i < kept.size() && kept[i] != '\n' && kept[i] != '\t') continue;
    // Backslashes stay single here, or text already escaped by Quote would be escaped twice.
    out += EscapeControls(kept.substr(start, i - start), false);
    if (i < kept.size()) out += kept[i];
    start = i + 1;
  }
  if (line.size() > kept.size())
    out += "... (line of " + std::to_string(line.size()) + " bytes cut)";
  return out;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view raw) {
  // Declared outside the if because line may view its bytes until the last sink has run.
  std::string cleaned;
  std::string_view line = raw;
  if (NeedsCleaning(raw)) line = cleaned = Clean(raw);
  auto& s = State();
  std::vector<std::shared_ptr<LogSink>> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (s.console && level >= s.consoleLevel) WriteConsole(s, level, line);
    if (s.file) {
      // With the default limit of 8388608, a file at 8388600 bytes is rotated before a 20-byte
      // line. An empty file is never rotated, so a line longer than the limit is still written.
      if (s.fileBytes > 0 && s.fileBytes + (long long)line.size() > s.fileLimit) RotateFile(s);
      // Tested again because RotateFile may have failed to open the fresh file.
      if (s.file) {
        int n = std::fprintf(s.file, "[%s] %.*s\n", ToString(level), int(line.size()), line.data());
        if (n > 0) s.fileBytes += n;
        std::fflush(s.file);
      }
    }
    // Copied so the sinks run without the lock: a sink can log or remove itself without a
    // deadlock, and the shared pointers keep it alive until its call returns.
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
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // A file that does not exist sets ec and needs no shift.
  if (!ec && (long long)size >= s.fileLimit) ShiftFiles(path);
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  // The previous file is let go only once the new one is open, so a failed call leaves the log
  // writing where it was.
  if (s.file) std::fclose(s.file);
  s.file = f;
  s.filePath = path;
  // Measured again because the shift may have left a new, empty file; otherwise the count goes on
  // from the bytes already there.
  size = std::filesystem::file_size(path, ec);
  s.fileBytes = ec ? 0 : (long long)size;
  return true;
}

void Log::CloseFile() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.filePath.clear();
  s.fileBytes = 0;
}

void Log::SetFileLimit(long long bytes) {
  std::lock_guard lock(State().mutex);
  // Zero or less restores the default. The new limit is first applied at the next written line.
  State().fileLimit = bytes > 0 ? bytes : kDefaultFileLimit;
}

// Has its own mutex because Log::Write calls sinks outside the state's lock, so several threads
// can be in Write at once. The text is copied, as the view may end with the call.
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

// Counts lines, not occurrences: a line holding the text twice adds one.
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
