// A process killed in the middle of saving leaves a store that opens, passes its check and
// holds the last or the one-before committed value.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "tests/engine/store/store_fixture.h"
#include "tests/killed_writer.h"

namespace km {
namespace {

using PrefsCrash = testing::StoreDir;

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// The child: counts on from the stored value, saving each step and reporting every
// committed value down the pipe, until it is killed.
[[noreturn]] void CountForEver(const std::string& path, int out) {
  auto backend = SqlitePrefsBackend::Open(path);
  if (!backend) _exit(3);
  Prefs::Open(std::move(backend));
  for (int32_t v = Prefs::GetInt("counter", 0) + 1;; ++v) {
    Prefs::SetInt("counter", v);
    Prefs::SetString("note", "value " + std::to_string(v));  // a second row per commit
    if (!Prefs::Save()) _exit(4);
    if (write(out, &v, sizeof v) != sizeof v) _exit(5);
  }
}

TEST_F(PrefsCrash, KilledWhileSavingKeepsTheLastOrPreviousValue) {
  int32_t stored = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::WriterChild child = testing::ForkWriter([&](int out) { CountForEver(path, out); });
    ASSERT_GE(child.pid, 0);
    ASSERT_GE(child.reports, 0);
    // Let it commit a varying number of times, then kill it wherever it is.
    const int commits = 1 + (round * 37) % 60;
    int32_t reported = stored, v;
    for (int i = 0; i < commits && read(child.reports, &v, sizeof v) == sizeof v; ++i) reported = v;
    const int status = testing::KillAndReadLast(child, reported);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
    ASSERT_GT(reported, stored) << "the child committed nothing";

    ASSERT_EQ(IntegrityCheck(path), "ok");
    auto backend = SqlitePrefsBackend::Open(path);
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->setAside().empty()) << "the store was judged unusable";
    auto values = backend->LoadAll();
    ASSERT_TRUE(values.count("counter"));
    int32_t now = std::get<int>(values["counter"]);
    // Reported means committed; one more may have committed before the report was written.
    EXPECT_TRUE(now == reported || now == reported + 1) << now << " after " << reported;
    EXPECT_EQ(std::get<std::string>(values["note"]), "value " + std::to_string(now));
    stored = now;
  }
  int asides = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    asides += e.path().filename().string().find("corrupt") != std::string::npos;
  EXPECT_EQ(asides, 0);
}

}  // namespace
}  // namespace km
