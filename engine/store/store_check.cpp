/*
 * Decides whether a file on disk can serve as the store, whether its write-ahead log matches it,
 * and which names set-aside files get. JudgeStoreFile settles the cheap cases from file metadata
 * first and opens SQLite only for a non-empty plain file with read and write access; JudgeOpen
 * then checks identity before integrity. SQLite failures pass through Failed and VerdictOfCode, so
 * one place separates corruption from passing trouble. WalFitsStore reads raw bytes instead,
 * without opening a connection.
 */
#include "engine/store/store_check.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/core/clock.h"

namespace km {

namespace fs = std::filesystem;

namespace {

// Runs `sql`, handing every row to `row`; the SQLite result code (SQLITE_OK when done).
int Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc != SQLITE_OK) return sqlite3_extended_errcode(db);
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Text(sqlite3_stmt* s, int column) {
  auto* t = sqlite3_column_text(s, column);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Call it before the connection is closed or used again, since the message comes from its last
// error. With a null db the generic text for rc is used.
StoreJudgement Failed(sqlite3* db, int rc, const char* doing) {
  return {VerdictOfCode(rc), fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

StoreJudgement JudgeOpen(sqlite3* db) {
  int appId = 0;
  // Opening a connection does not read the file, so content that is no database first shows up as
  // an error here.
  int rc = Query(db, "PRAGMA application_id", [&](sqlite3_stmt* s) { appId = sqlite3_column_int(s, 0); });
  if (rc != SQLITE_OK) return Failed(db, rc, "reading its header");
  std::set<std::string> tables;
  rc = Query(db, "SELECT name FROM sqlite_schema", [&](sqlite3_stmt* s) { tables.insert(Text(s, 0)); });
  if (rc != SQLITE_OK) return Failed(db, rc, "reading its tables");
  if (appId != kStoreApplicationId) {
    if (appId != 0)
      return {StoreVerdict::NotOurs, fmt::format("a database of another program (application id {:#x})", unsigned(appId))};
    // A store made before stores carried their id holds our one table and nothing else.
    bool oursWithoutId = tables.empty() || tables == std::set<std::string>{"prefs"};
    if (oursWithoutId && !tables.empty()) {
      sqlite3_stmt* probe = nullptr;
      // Preparing is enough to prove the three columns exist; no step is made and no row is read.
      oursWithoutId = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs LIMIT 0", -1,
                                         &probe, nullptr) == SQLITE_OK;
      sqlite3_finalize(probe);
    }
    if (!oursWithoutId) {
      std::string names;
      for (const auto& t : tables) names += (names.empty() ? "" : ", ") + t;
      if (names.size() > 200) names = names.substr(0, 200) + "...";
      return {StoreVerdict::NotOurs, "a database of another program (tables: " + names + ")"};
    }
  }
  std::string check;
  // Comes last because it walks the whole database. A sound one gives the single row "ok";
  // otherwise up to 20 problems are joined with semicolons.
  rc = Query(db, "PRAGMA integrity_check(20)", [&](sqlite3_stmt* s) {
    check += (check.empty() ? "" : "; ") + Text(s, 0);
  });
  if (rc != SQLITE_OK) return Failed(db, rc, "checking it");
  if (check != "ok") return {StoreVerdict::Corrupt, "integrity check: " + check.substr(0, 300)};
  return {};
}

}  // namespace

StoreVerdict VerdictOfCode(int code) {
  // The low byte of an extended code is its primary code: 267 & 0xff is 11, SQLITE_CORRUPT. Codes
  // not listed, such as SQLITE_BUSY or SQLITE_FULL, count as passing.
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return StoreVerdict::Corrupt;
    default: return StoreVerdict::Unavailable;
  }
}

StoreJudgement JudgeStoreFile(const std::string& path) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    return {StoreVerdict::Unavailable, "cannot look at it: " + ec.message()};
  if (!fs::exists(st)) return {};
  if (!fs::is_regular_file(st)) return {StoreVerdict::NotOurs, "it is not a plain file"};
  if (fs::file_size(path, ec) == 0 && !ec) return {};
  // Write access is asked for although the file is opened read-only below, because saving needs it
  // later.
  if (::access(path.c_str(), R_OK | W_OK) != 0)
    return {StoreVerdict::Unavailable, std::string("no permission: ") + std::strerror(errno)};
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  StoreJudgement out;
  if (rc != SQLITE_OK) {
    out = Failed(db, rc, "opening it");
  } else {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    out = JudgeOpen(db);
  }
  // Needed after a failed open too, which can still leave a connection behind.
  sqlite3_close(db);
  return out;
}

bool WalFitsStore(const std::string& path, std::string& why) {
  std::ifstream wal(path + "-wal", std::ios::binary);
  std::ifstream db(path, std::ios::binary);
  unsigned char walHead[32], dbHead[100];
  if (!wal.read(reinterpret_cast<char*>(walHead), 32) ||
      !db.read(reinterpret_cast<char*>(dbHead), 100))
    return true;  // no log, or nothing to hold it against: SQLite ignores a short log
  if ((BigEndian32(walHead) & ~1u) != 0x377f0682u) return true;  // not a log SQLite replays
  const uint32_t pageSize = BigEndian32(walHead + 8);
  // Two big-endian bytes: 0x10 0x00 gives 4096. The field cannot hold 65536, so the format stores
  // 1 for it.
  uint32_t dbPageSize = uint32_t(dbHead[16]) << 8 | dbHead[17];
  if (dbPageSize == 1) dbPageSize = 65536;
  if (pageSize != dbPageSize) {
    why = fmt::format("its pages are {} bytes, the store's {}", pageSize, dbPageSize);
    return false;
  }
  std::error_code ec;
  const uintmax_t dbPages = fs::file_size(path, ec) / dbPageSize;
  if (ec || pageSize < 512 || pageSize > 65536) return true;
  // The newest commit SQLite would replay is the database as its writer left it; frames
  // of an older round of the log carry other salts and end the replay.
  std::vector<char> frame(24 + pageSize);
  uint32_t lastCommit = 0;
  while (wal.read(frame.data(), std::streamsize(frame.size()))) {
    auto* f = reinterpret_cast<const unsigned char*>(frame.data());
    if (std::memcmp(f + 8, walHead + 16, 8) != 0) break;
    // Bytes 4 to 7 are zero except in a commit frame, where they hold the database size in pages.
    if (uint32_t commit = BigEndian32(f + 4)) lastCommit = commit;
  }
  // A last commit of 7 pages against a file of 10 is refused; 10 or more passes, and so does a log
  // without a commit.
  if (lastCommit != 0 && lastCommit < dbPages) {
    why = fmt::format("it leaves a database of {} pages over a store of {}", lastCommit, dbPages);
    return false;
  }
  return true;
}

std::string FreeAsideName(const std::string& path) {
  DateTime now = Clock::Now();
  std::string base = fmt::format("{}.corrupt-{:04}{:02}{:02}-{:02}{:02}{:02}", path, now.year,
                                 now.month, now.day, now.hour, now.minute, int(now.second));
  std::string name = base;
  std::error_code ec;
  // A log can be set aside alone, so its name is tested as well. If the base name is taken, -1 is
  // tried, then -2.
  for (int n = 1; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n)
    name = fmt::format("{}-{}", base, n);
  return name;
}

std::vector<std::string> SetAsideFiles(const std::string& path) {
  std::vector<std::string> out;
  fs::path p(path);
  const std::string prefix = p.filename().string() + ".corrupt-";
  std::error_code ec;
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    auto endsWith = [&](const char* s) {
      size_t n = std::strlen(s);
      return name.size() >= n && name.compare(name.size() - n, n, s) == 0;
    };
    if (endsWith("-wal") || endsWith("-shm") || endsWith("-journal")) {
      // A log set aside alone (its store was kept) is still a set-aside file.
      std::string owner = it->path().string();
      owner.resize(owner.size() - (endsWith("-journal") ? 8 : 4));
      // A -shm file is skipped in every case, the other two only when the set-aside database they
      // belong to is there too.
      if (fs::exists(owner, ec) || endsWith("-shm")) continue;
    }
    out.push_back(it->path().string());
  }
  // The stamp is zero-padded with the year first, so name order is time order across different
  // seconds.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace km
