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
  // Opens or makes the store at `path`. Only a file SQLite calls no database, one that fails
  // its integrity check, or one that is not our store (another program's database, not a
  // plain file) is renamed aside untouched (`<path>.corrupt-yyyyMMdd-HHmmss`, with its
  // journal files) and a fresh store made; a write-ahead log that is not the store's own is
  // set aside alone. A passing condition (a lock held too long, no permission, a full disk)
  // leaves every file as it is: the backend then holds nothing, and each Commit tries the
  // store again (Reconnect). Every error is logged, and every start names the files set
  // aside earlier that are still there. Nothing when the directory itself is missing.
  static std::unique_ptr<SqlitePrefsBackend> Open(const std::string& path);
  ~SqlitePrefsBackend() override;

  std::map<std::string, PrefValue> LoadAll() override;
  bool Commit(const std::map<std::string, std::optional<PrefValue>>& changes,
              bool deleteAll) override;

  bool Available() const override { return db_ != nullptr; }
  bool Reconnect() override;

  const std::string& path() const { return path_; }
  // The file the last Open set aside, or empty.
  const std::string& setAside() const { return setAside_; }

 private:
  SqlitePrefsBackend() = default;
  bool Connect(std::string& problem);
  // Renames the store (or, with `logOnly`, its write-ahead log) to a free aside name.
  void SetAside(const std::string& what, const std::string& why, bool logOnly);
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
