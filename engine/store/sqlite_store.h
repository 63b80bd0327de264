#pragma once
// The saved store: one SQLite file in WAL mode holding a table of (key, type, value).
// Every statement is prepared once with bound parameters; a save is one transaction.
#include <memory>
#include <string>

#include "engine/store/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace km {

class SqlitePrefsBackend : public PrefsBackend {
 public:
  // Opens or makes the store at `path`. A file that cannot be opened as a store, is not a
  // database, or fails its integrity check is renamed aside
  // (`<path>.corrupt-yyyyMMdd-HHmmss`, with its journal files) and a fresh store is made;
  // the error is logged. Nothing when even a fresh store cannot be made (logged).
  static std::unique_ptr<SqlitePrefsBackend> Open(const std::string& path);
  ~SqlitePrefsBackend() override;

  std::map<std::string, PrefValue> LoadAll() override;
  bool Commit(const std::map<std::string, std::optional<PrefValue>>& changes,
              bool deleteAll) override;

  const std::string& path() const { return path_; }
  // The file the last Open set aside, or empty.
  const std::string& setAside() const { return setAside_; }

 private:
  SqlitePrefsBackend() = default;
  bool Prepare();
  void Close();
  bool Step(sqlite3_stmt* s, const char* what);

  std::string path_;
  std::string setAside_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  sqlite3_stmt* selectAll_ = nullptr;
};

// The directory of the player's data: `overrideDir` when given, else
// $XDG_DATA_HOME/kestrel-moto (when absolute), else ~/.local/share/kestrel-moto. Made when
// missing. Empty, with `error` set, when it cannot be made or written.
std::string ResolveDataDir(const std::string& overrideDir, std::string& error);

}  // namespace km
