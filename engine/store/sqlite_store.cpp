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

namespace km {

namespace fs = std::filesystem;

namespace {

enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value NOT NULL"
    ") WITHOUT ROWID";

std::string Message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  error = msg ? msg : Message(db);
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

// A name beside `path` that no file has yet.
std::string FreeAsideName(const std::string& path) {
  DateTime now = Clock::Now();
  std::string base = fmt::format("{}.corrupt-{:04}{:02}{:02}-{:02}{:02}{:02}", path, now.year,
                                 now.month, now.day, now.hour, now.minute, int(now.second));
  std::string name = base;
  std::error_code ec;
  for (int n = 1; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n)
    name = fmt::format("{}-{}", base, n);
  return name;
}

}  // namespace

std::unique_ptr<SqlitePrefsBackend> SqlitePrefsBackend::Open(const std::string& path) {
  std::unique_ptr<SqlitePrefsBackend> store(new SqlitePrefsBackend);
  store->path_ = path;
  std::string problem;
  for (int attempt = 0; attempt < 2; ++attempt) {
    problem.clear();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    store->db_ = db;
    if (rc != SQLITE_OK) {
      problem = Message(db);
    } else {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, 2000);
      std::string check = PragmaText(db, "PRAGMA integrity_check", problem);
      if (problem.empty() && check != "ok") {
        for (char& c : check) c = c == '\n' ? ';' : c;
        problem = "integrity check: " + check.substr(0, 300);
      }
      // A table of that name made by something else is not ours to change; checked before
      // the journal mode is switched, which rewrites the file's header.
      if (problem.empty() && !PragmaText(db, "SELECT 1 FROM sqlite_schema WHERE name = 'prefs'", problem).empty() &&
          problem.empty()) {
        sqlite3_stmt* probe = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs LIMIT 0", -1, &probe, nullptr) != SQLITE_OK)
          problem = "the prefs table has another shape: " + Message(db);
        sqlite3_finalize(probe);
      }
      if (problem.empty()) {
        std::string mode = PragmaText(db, "PRAGMA journal_mode=WAL", problem);
        if (problem.empty() && mode != "wal") problem = "cannot use WAL (journal mode " + mode + ")";
      }
      // NORMAL is safe in WAL mode against a killed process; a power cut may lose the last
      // save but never corrupts the file.
      if (problem.empty()) Exec(db, "PRAGMA synchronous=NORMAL", problem);
      if (problem.empty()) Exec(db, kSchema, problem);
      if (problem.empty() && !store->Prepare()) problem = Message(db);
      if (problem.empty()) return store;
    }
    store->Close();
    if (attempt == 1) break;
    // Keep the bad file for inspection and start afresh: the player's data is never
    // written over.
    std::error_code ec;
    if (!fs::exists(path, ec)) break;  // nothing to set aside: the place itself is unusable
    std::string aside = FreeAsideName(path);
    fs::rename(path, aside, ec);
    if (ec) {
      Log::Error(fmt::format("prefs: the store '{}' is unusable ({}) and cannot be set aside: {}",
                             path, problem, ec.message()));
      return nullptr;
    }
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
      std::error_code jec;
      if (fs::exists(path + journal, jec)) fs::rename(path + journal, aside + journal, jec);
    }
    store->setAside_ = aside;
    Log::Error(fmt::format("prefs: the store '{}' is unusable ({}); it was moved to '{}' and a "
                           "fresh store is used",
                           path, problem, aside));
  }
  Log::Error(fmt::format("prefs: cannot make a store at '{}': {}", path, problem));
  return nullptr;
}

SqlitePrefsBackend::~SqlitePrefsBackend() { Close(); }

void SqlitePrefsBackend::Close() {
  for (sqlite3_stmt** s :
       {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_, &selectAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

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
    std::string key(k ? reinterpret_cast<const char*>(k) : "",
                    size_t(sqlite3_column_bytes(selectAll_, 0)));
    int type = sqlite3_column_int(selectAll_, 1);
    int stored = sqlite3_column_type(selectAll_, 2);
    // A row whose value does not fit its type is skipped: the key reads as the default.
    if (type == kInt && stored == SQLITE_INTEGER) {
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
  sqlite3_reset(selectAll_);
  return out;
}

bool SqlitePrefsBackend::Commit(const std::map<std::string, std::optional<PrefValue>>& changes,
                                bool deleteAll) {
  if (!db_) return false;
  if (!Step(begin_, "starting a save")) return false;
  bool ok = true;
  if (deleteAll) ok = Step(eraseAll_, "clearing");
  for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
    const std::string& key = it->first;
    if (!it->second) {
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
      sqlite3_bind_double(upsert_, 3, double(*f));
    } else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_int(upsert_, 2, kString);
      sqlite3_bind_text(upsert_, 3, s.data(), int(s.size()), SQLITE_STATIC);
    }
    ok = Step(upsert_, "writing a key");
  }
  if (ok && Step(commit_, "committing")) return true;
  Step(rollback_, "rolling back");
  return false;
}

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
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = fmt::format("the data directory '{}' is not writable: {}", dir, std::strerror(errno));
    return "";
  }
  return dir;
}

}  // namespace km
