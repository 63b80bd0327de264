#pragma once
// The engine log: Debug, Info, Warning, Error lines to any number of sinks (console, file,
// capture). The file gets every line as written; the console shows the lines at or above its
// level, with the colour markup turned into terminal colours or removed (console_text.h).
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/console_text.h"

namespace km {

// In rising order: Debug lines (what other libraries said, details) reach the console only
// in verbose runs.
enum class LogLevel { Debug, Info, Warning, Error };
const char* ToString(LogLevel level);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
 public:
  static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  // The console sink (stderr) is on by default; quiet runs turn it off.
  static void SetConsole(bool on);
  // The least level the console shows (default Info; the file always gets every line).
  static void SetConsoleLevel(LogLevel least);
  // How the console shows colour markup; by default what stderr can show.
  static void SetConsoleColours(ConsoleColours colours);
  // Appends every line to a file (UTF-8); false if the file cannot be opened. The file is
  // kept under a size (kDefaultFileLimit): past it, it becomes `<path>.1` (the older ones
  // `.2`, `.3`; the oldest is dropped) and a fresh file is begun. A file already past the
  // size when opened is moved on first.
  static bool OpenFile(const std::string& path);
  // Stops writing to the file.
  static void CloseFile();
  static constexpr long long kDefaultFileLimit = 8ll << 20;
  static constexpr int kKeptFiles = 3;
  static void SetFileLimit(long long bytes);

  // A line is written at most this long (the rest is cut, its size noted), and its control
  // characters other than the line breaks the program writes itself are escaped; texts
  // from outside go through Quote (log_quote.h) before they are put in a line.
  static constexpr size_t kMaxLineBytes = 16 * 1024;
};

struct LogLine {
  LogLevel level;
  std::string text;
};

// Records every line while it lives; used by tests and the scenario runner.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // True if a line contains `text`.
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(std::string_view text) const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace km
