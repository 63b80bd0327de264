#pragma once
// Judging a file before the store uses it: our own store, a fresh place, real corruption,
// another program's file, or a passing condition (a lock, a full disk, no permission).
// Only corruption and files that are not ours are set aside; a passing condition leaves
// every file as it is.
#include <string>
#include <vector>

namespace km {

// The application id our store carries in its header ("KMST").
constexpr int kStoreApplicationId = 0x4B4D5354;

enum class StoreVerdict {
  Ours,         // our store (or a file with nothing in it yet)
  Corrupt,      // SQLite says it is not a database, or its integrity check fails
  NotOurs,      // a database of another program, or something that is not a plain file
  Unavailable,  // cannot be judged now: locked, unreadable, out of space ...
};

struct StoreJudgement {
  StoreVerdict verdict = StoreVerdict::Ours;
  std::string why;  // empty for Ours
};

// What an SQLite result code means for the file: corruption or a passing condition.
StoreVerdict VerdictOfCode(int sqliteCode);

// Opens `path` read-only (nothing is written, a journal beside it is read but not folded
// in) and judges it. A missing or empty file is Ours.
StoreJudgement JudgeStoreFile(const std::string& path);

// False (with `why`) when the write-ahead log beside `path` cannot belong to that file:
// another page size, or a commit that leaves the database smaller than the file already
// is (our store never shrinks). True when there is no such log.
bool WalFitsStore(const std::string& path, std::string& why);

// A name beside `path` that no file has yet: `<path>.corrupt-yyyyMMdd-HHmmss[-n]`.
std::string FreeAsideName(const std::string& path);

// The files set aside earlier beside `path`, oldest first, without their journals.
std::vector<std::string> SetAsideFiles(const std::string& path);

}  // namespace km
