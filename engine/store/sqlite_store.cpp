/*
 * Keeps the preferences in one SQLite table, written in WAL mode. Open builds the backend and
 * calls Connect, which judges the files on disk, moves aside what does not belong, then opens the
 * database and compiles the statements that LoadAll and Commit reuse. A null `db_` marks a store
 * that is out of reach: loading gives nothing and saving fails until Reconnect succeeds. Each save
 * is one transaction, so it takes effect as a whole or not at all. ResolveDataDir separately picks
 * and prepares a writable directory.
 */
#include "engine/store/sqlite_store.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"
#include "engine/store/store_check.h"

namespace km {

namespace fs = std::filesystem;

namespace {

// These numbers are stored in the type column of each row, so changing one would make existing
// stores read wrongly.
enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

// The value column has no declared type, so SQLite keeps each value in the class it was bound
// with; LoadAll relies on this when it compares that class with the type column.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value NOT NULL"
    ") WITHOUT ROWID";

// A failed open can leave no handle at all when memory runs out, hence the null case.
std::string Message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  error = msg ? msg : Message(db);
  // SQLite allocates the message, so it must be released with sqlite3_free, after the copy into
  // `error`; a null pointer is allowed.
  sqlite3_free(msg);
  return false;
}

// The one-row answer of a pragma, or empty.
std::string PragmaText(sqlite3* db, const char* sql, std::string& error) {
  sqlite3_stmt* s = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    error = Message(db);
    return out;
  }
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    auto* t = sqlite3_column_text(s, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
  } else if (rc != SQLITE_DONE) {
    error = Message(db);
  }
  sqlite3_finalize(s);
  return out;
}

}  // namespace

// Null is returned only when the parent directory is missing. A store that cannot be connected is
// still returned, so that later saves can try Reconnect. A bare file name has an empty parent and
// skips the directory check.
std::unique_ptr<SqlitePrefsBackend> SqlitePrefsBackend::Open(const std::string& path) {
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    Log::Error(fmt::format("prefs: cannot make a store at '{}': no directory '{}'", Quote(path),
                           Quote(parent.string())));
    return nullptr;
  }
  std::unique_ptr<SqlitePrefsBackend> store(new SqlitePrefsBackend);
  store->path_ = path;
  // Told at every start while it is there, so a set-aside store is not forgotten.
  for (const std::string& old : SetAsideFiles(path))
    Log::Error(fmt::format("prefs: an earlier store was set aside as '{}'; it may hold the "
                           "player's progress (docs/store-recovery.md tells how to restore it)",
                           Quote(old)));
  std::string problem;
  if (!store->Connect(problem)) {
    Log::Error(fmt::format("prefs: the store '{}' cannot be used now ({}); the file is kept as "
                           "it is, this run keeps its progress in memory and every save tries "
                           "the store again",
                           Quote(path), problem));
  }
  return store;
}

// Moves files to a free name and deletes nothing. With `logOnly` the database stays and just its
// log goes; otherwise the database goes and its journals follow. `setAside_` changes only when the
// move succeeded.
void SqlitePrefsBackend::SetAside(const std::string& what, const std::string& why, bool logOnly) {
  std::error_code ec;
  std::string aside = FreeAsideName(path_);
  if (logOnly) {
    // The store stays; only its write-ahead log (and the index over it) goes.
    fs::rename(path_ + "-wal", aside + "-wal", ec);
    // The index may not exist, so a failed rename of it is cleared and does not count as a failure
    // to move the log.
    if (!ec) fs::rename(path_ + "-shm", aside + "-shm", ec), ec.clear();
  } else {
    // The database moves first and the journals follow only if that worked: a journal must stay
    // with its database, and one left behind would sit beside the fresh file under the name SQLite
    // looks for.
    fs::rename(path_, aside, ec);
    if (!ec)
      for (const char* journal : {"-wal", "-shm", "-journal"}) {
        std::error_code jec;
        if (fs::exists(path_ + journal, jec)) fs::rename(path_ + journal, aside + journal, jec);
      }
  }
  if (ec) {
    Log::Error(fmt::format("prefs: {} '{}' is {} and cannot be set aside: {}", what, Quote(path_),
                           why, ec.message()));
    return;
  }
  setAside_ = logOnly ? aside + "-wal" : aside;
  Log::Error(fmt::format("prefs: {} '{}' is {}; it was moved untouched to '{}'{}", what,
                         Quote(path_), why, Quote(setAside_),
                         logOnly ? " and the store is read without it" : " and a fresh store is used"));
}

// The order matters: the log is checked, then the file is judged, and only then does SQLite open
// it for writing. Every later step runs only while `problem` is empty, and a failure closes
// everything, so a later call can start from the beginning.
bool SqlitePrefsBackend::Connect(std::string& problem) {
  // Judged read-only first: nothing of a file that is not ours is written, and a journal
  // that does not belong to the store is not folded into it.
  std::string walWhy;
  if (!WalFitsStore(path_, walWhy))
    SetAside("the write-ahead log beside", "not the store's own log: " + walWhy, true);
  StoreJudgement j = JudgeStoreFile(path_);
  if (j.verdict != StoreVerdict::Ours && j.verdict != StoreVerdict::Unavailable) {
    std::error_code ec;
    if (fs::exists(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) > 0) {
      // The log may be what spoils it: judged again without it.
      SetAside("the write-ahead log beside", "part of a store that " +
                                                 std::string(j.verdict == StoreVerdict::Corrupt ? "fails its check" : "is not ours") +
                                                 " (" + j.why + ")",
               true);
      j = JudgeStoreFile(path_);
    }
  }
  // Leaving before the open means that a file which merely cannot be reached now is neither moved
  // nor replaced.
  if (j.verdict == StoreVerdict::Unavailable) {
    problem = j.why;
    return false;
  }
  if (j.verdict != StoreVerdict::Ours)
    SetAside("the store", j.verdict == StoreVerdict::Corrupt ? "damaged (" + j.why + ")" : "not ours: " + j.why, false);

  sqlite3* db = nullptr;
  // The create flag is needed because there is no file at `path_` after the store has been set
  // aside.
  int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Kept even when the open failed, since SQLite usually still hands back a handle that has to be
  // closed; Close does that.
  db_ = db;
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 2000 ms for another connection's lock before reporting the database busy.
    sqlite3_busy_timeout(db, 2000);
    std::string mode = PragmaText(db, "PRAGMA journal_mode=WAL", problem);
    if (problem.empty() && mode != "wal") problem = "cannot use WAL (journal mode " + mode + ")";
    // NORMAL is safe in WAL mode against a killed process; a power cut may lose the last
    // save but never corrupts the file.
    if (problem.empty()) Exec(db, "PRAGMA synchronous=NORMAL", problem);
    if (problem.empty()) Exec(db, kSchema, problem);
    if (problem.empty() && PragmaText(db, "PRAGMA application_id", problem) != std::to_string(kStoreApplicationId) &&
        problem.empty())
      Exec(db, fmt::format("PRAGMA application_id={}", kStoreApplicationId).c_str(), problem);
    // The table must exist by now: statements that name it would not compile otherwise.
    if (problem.empty() && !Prepare()) problem = Message(db);
  } else {
    problem = Message(db);
  }
  if (problem.empty()) return true;
  Close();
  return false;
}

bool SqlitePrefsBackend::Reconnect() {
  // Connect leaves `db_` set only on success, so a handle here means the store is already usable.
  if (db_) return true;
  std::string problem;
  if (Connect(problem)) {
    Log::Info(fmt::format("prefs: the store '{}' can be used again", Quote(path_)));
    return true;
  }
  Log::Error(fmt::format("prefs: the store '{}' still cannot be used ({})", Quote(path_), problem));
  return false;
}

SqlitePrefsBackend::~SqlitePrefsBackend() { Close(); }

void SqlitePrefsBackend::Close() {
  // Statements go before the connection, because sqlite3_close refuses to close while any remain.
  // Finalizing null does nothing, so this also serves a half-finished Prepare and repeated calls.
  for (sqlite3_stmt** s :
       {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_, &selectAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Compiles each statement once for the life of the connection. BEGIN IMMEDIATE takes the write
// lock at the start, so a competing writer stops a save before any key is written. After a failure
// the statements already made are left for Close.
bool SqlitePrefsBackend::Prepare() {
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } const all[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&eraseAll_, "DELETE FROM prefs"},
      {&selectAll_, "SELECT key, type, value FROM prefs"},
  };
  for (const auto& s : all)
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK)
      return false;
  return true;
}

// Runs a statement whose rows, if any, are not wanted. The result is taken before the reset, which
// readies the statement for reuse; clearing the bindings drops pointers into the caller's texts.
bool SqlitePrefsBackend::Step(sqlite3_stmt* s, const char* what) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  Log::Error(fmt::format("prefs: {} failed in '{}': {}", what, path_, Message(db_)));
  return false;
}

std::map<std::string, PrefValue> SqlitePrefsBackend::LoadAll() {
  std::map<std::string, PrefValue> out;
  if (!db_) return out;
  int rc;
  while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
    auto* k = sqlite3_column_text(selectAll_, 0);
    // The length comes from SQLite instead of a terminator, so a key containing a zero byte stays
    // whole.
    std::string key(k ? reinterpret_cast<const char*>(k) : "",
                    size_t(sqlite3_column_bytes(selectAll_, 0)));
    int type = sqlite3_column_int(selectAll_, 1);
    int stored = sqlite3_column_type(selectAll_, 2);
    // A row whose value does not fit its type is skipped: the key reads as the default.
    if (type == kInt && stored == SQLITE_INTEGER) {
      // Read as 64 bits so that a stored 3000000000 is seen as out of range and skipped, not cut
      // down to a wrong int.
      sqlite3_int64 v = sqlite3_column_int64(selectAll_, 2);
      if (v >= INT_MIN && v <= INT_MAX) {
        out[key] = int(v);
        continue;
      }
    } else if (type == kFloat && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
      double v = sqlite3_column_double(selectAll_, 2);
      if (std::isfinite(v) && std::fabs(v) <= 3.5e38) {
        out[key] = float(v);
        continue;
      }
    } else if (type == kString && stored == SQLITE_TEXT) {
      auto* t = sqlite3_column_text(selectAll_, 2);
      out[key] = std::string(reinterpret_cast<const char*>(t),
                             size_t(sqlite3_column_bytes(selectAll_, 2)));
      continue;
    }
    Log::Error(fmt::format("prefs: the stored value of '{}' is not a valid {}; it reads as the "
                           "default",
                           key, type == kInt ? "int" : type == kFloat ? "float" : type == kString ? "string" : "value"));
  }
  if (rc != SQLITE_DONE) Log::Error(fmt::format("prefs: reading '{}' failed: {}", path_, Message(db_)));
  // Ends the read; a statement left unfinished would hold its read transaction open.
  sqlite3_reset(selectAll_);
  return out;
}

bool SqlitePrefsBackend::Commit(const std::map<std::string, std::optional<PrefValue>>& changes,
                                bool deleteAll) {
  if (!db_) return false;
  if (!Step(begin_, "starting a save")) return false;
  bool ok = true;
  // Clearing belongs to the same transaction, so if a later write fails the old keys come back
  // with the rollback.
  if (deleteAll) ok = Step(eraseAll_, "clearing");
  for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
    const std::string& key = it->first;
    if (!it->second) {
      // SQLITE_STATIC makes SQLite keep the pointer without copying. That holds because the key
      // lives in `changes`, and Step clears the binding before the loop moves on.
      sqlite3_bind_text(erase_, 1, key.data(), int(key.size()), SQLITE_STATIC);
      ok = Step(erase_, "deleting a key");
      continue;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    const PrefValue& v = *it->second;
    if (auto* i = std::get_if<int>(&v)) {
      sqlite3_bind_int(upsert_, 2, kInt);
      sqlite3_bind_int64(upsert_, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
      sqlite3_bind_int(upsert_, 2, kFloat);
      // Widening a float to double is exact, so LoadAll gets the same float back.
      sqlite3_bind_double(upsert_, 3, double(*f));
    } else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_int(upsert_, 2, kString);
      sqlite3_bind_text(upsert_, 3, s.data(), int(s.size()), SQLITE_STATIC);
    }
    ok = Step(upsert_, "writing a key");
  }
  if (ok && Step(commit_, "committing")) return true;
  // Reached when a write or the commit itself failed. It restores the previous save and ends the
  // transaction; left open, it would make the next BEGIN fail.
  Step(rollback_, "rolling back");
  return false;
}

// Tries the override, then XDG_DATA_HOME, then HOME, and creates the directory with its parents.
// An empty result means failure, with the reason in `error`.
std::string ResolveDataDir(const std::string& overrideDir, std::string& error) {
  std::string dir = overrideDir;
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is to be ignored.
    if (xdg && xdg[0] == '/') dir = std::string(xdg) + "/kestrel-moto";
    else if (home && home[0] != '\0') dir = std::string(home) + "/.local/share/kestrel-moto";
    else {
      error = "no data directory: neither XDG_DATA_HOME nor HOME is set (use --data-dir)";
      return "";
    }
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    error = fmt::format("the data directory '{}' cannot be made: {}", dir,
                        ec ? ec.message() : "a file of that name is in the way");
    return "";
  }
  // Adding a file to a directory needs both write and search permission. The store needs this even
  // when its database already exists, because WAL mode creates files beside it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = fmt::format("the data directory '{}' is not writable: {}", dir, std::strerror(errno));
    return "";
  }
  return dir;
}

}  // namespace km
