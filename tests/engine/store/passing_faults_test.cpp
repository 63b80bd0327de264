// A healthy store met with a passing condition (a lock held too long, no permission, a
// full disk) is kept as it is: the run goes on in memory and the next save tries again.
// Files that are not our store are set aside untouched, and every start names them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "tests/engine/store/store_fixture.h"

namespace km {
namespace {

namespace fs = std::filesystem;

class PrefsPassingFaults : public testing::StoreDirAtFixedTime {
 protected:
  // A closed store holding `keys` keys of progress.
  void MakeStore(int keys) {
    OpenStore();
    for (int i = 0; i < keys; ++i) Prefs::SetString("key" + std::to_string(i), std::string(40, 'v'));
    Prefs::SetInt("TestCoins", 4321);
    ASSERT_TRUE(Prefs::Save());
    Prefs::UseMemory();
  }
  int AsideCount() {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
      n += e.path().filename().string().find(".corrupt-") != std::string::npos;
    return n;
  }
  // Runs `body` in a child process; its exit code (the child reports what failed on stderr).
  static int InChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }
};

// What the child checks under each condition: the store is not set aside, the run has no
// saved values and a save fails; once the condition passes, the next save brings the
// player's progress back.
int OpenUnderFaultThenRecover(const std::string& path, const std::function<void()>& lift) {
  auto backend = SqlitePrefsBackend::Open(path);
  if (!backend) return fprintf(stderr, "no backend\n"), 10;
  if (!backend->setAside().empty()) return fprintf(stderr, "set aside\n"), 11;
  if (backend->Available()) return fprintf(stderr, "the fault did not show\n"), 12;
  Prefs::Open(std::move(backend));
  if (Prefs::HasKey("TestCoins")) return 13;
  Prefs::SetInt("TestCoins", 5);  // a first-run default of this memory-only run
  if (Prefs::Save()) return fprintf(stderr, "a save succeeded under the fault\n"), 14;
  lift();
  if (!Prefs::Save()) return fprintf(stderr, "the save after the fault failed\n"), 15;
  if (Prefs::GetInt("TestCoins") != 4321) return fprintf(stderr, "coins %d\n", Prefs::GetInt("TestCoins")), 16;
  Prefs::SetInt("TestCoins", 4322);
  if (!Prefs::Save()) return 17;
  Prefs::UseMemory();
  return 0;
}

TEST_F(PrefsPassingFaults, APassingConditionKeepsTheStoreAndTheNextSaveGetsItBack) {
  struct Case {
    const char* what;
    std::function<int()> child;  // runs in a child process
  };
  const Case cases[] = {
      {"a lock held for more than two seconds",
       [this] {
         sqlite3* holder = nullptr;
         sqlite3_open(path.c_str(), &holder);
         sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                              "UPDATE prefs SET value = value WHERE key = 'TestCoins'",
                      nullptr, nullptr, nullptr);
         return OpenUnderFaultThenRecover(path, [&] {
           sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
           sqlite3_close(holder);
         });
       }},
      {"a file the player cannot read",
       [this] {
         // Root reads everything: the child gives up root first.
         if (geteuid() == 0 && (chmod(dir.c_str(), 0777) != 0 || chown(path.c_str(), 65534, 65534) != 0 ||
                                setgid(65534) != 0 || setuid(65534) != 0))
           return 20;
         if (chmod(path.c_str(), 0) != 0) return 21;
         return OpenUnderFaultThenRecover(path, [&] { chmod(path.c_str(), 0644); });
       }},
      {"a full disk",
       [this] {
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         rlimit full = limit;
         full.rlim_cur = 0;  // no file may grow: every write that extends one fails
         if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 22;
         return OpenUnderFaultThenRecover(path, [&] { setrlimit(RLIMIT_FSIZE, &limit); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    MakeStore(200);
    EXPECT_EQ(InChild(c.child), 0);
    EXPECT_EQ(AsideCount(), 0) << "a healthy store was set aside";
    chmod(path.c_str(), 0644);
    LogCapture log;
    OpenStore();
    EXPECT_EQ(Prefs::GetInt("TestCoins"), 4322) << "the save after the fault did not reach the store";
    EXPECT_EQ(Prefs::GetString("key199"), std::string(40, 'v'));
    EXPECT_FALSE(log.Contains("set aside"));
    Prefs::UseMemory();
  }
}

TEST_F(PrefsPassingFaults, ASetAsideStoreIsToldAtEveryStartUntilItIsGone) {
  WriteBytes(path, "this is no store");
  { auto first = SqlitePrefsBackend::Open(path); ASSERT_NE(first, nullptr); }
  const std::string aside = path + ".corrupt-20261223-101500";
  ASSERT_TRUE(fs::exists(aside));
  for (int start = 0; start < 2; ++start) {
    LogCapture log;
    auto again = SqlitePrefsBackend::Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->setAside().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "set aside as '" + aside + "'")) << "start " << start;
    EXPECT_TRUE(log.Contains("docs/store-recovery.md"));
  }
  fs::remove(aside);  // the player restored or dropped it
  LogCapture log;
  auto after = SqlitePrefsBackend::Open(path);
  EXPECT_FALSE(log.Contains("set aside"));
}

TEST_F(PrefsPassingFaults, FilesThatAreNotOurStoreAreSetAsideUntouched) {
  struct Case {
    const char* what;
    const char* sql;  // made in a database of another program at the store's place
  };
  const Case cases[] = {
      {"another program's tables", "CREATE TABLE scores (name TEXT, points INTEGER);"
                                   "INSERT INTO scores VALUES ('ann', 12);"},
      {"another program's id over a table like ours",
       "PRAGMA application_id=1234; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type "
       "INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const std::string bytes = ReadBytes(path);

    LogCapture log;
    OpenStore();
    const std::string aside = path + ".corrupt-20261223-101500";
    EXPECT_TRUE(ReadBytes(aside) == bytes) << "the other program's file was changed";
    EXPECT_FALSE(fs::exists(aside + "-wal"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "another program"));
    EXPECT_TRUE(Prefs::All().empty());
    Prefs::SetInt("TestCoins", 7);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("TestCoins"), 7);
    Prefs::UseMemory();
  }
}

// A write-ahead log left by another database (copied in, or left from an older file) is
// not replayed over the store: the store keeps its keys and the log is set aside.
TEST_F(PrefsPassingFaults, AStaleLogOfAnotherDatabaseIsNotReplayedOverTheStore) {
  MakeStore(204);
  const std::string otherPath = dir + "/other.sqlite";
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(otherPath.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
                         "NULL, value NOT NULL) WITHOUT ROWID;"
                         "INSERT INTO prefs VALUES ('only', 0, 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The other database's log as a killed writer leaves it.
  const std::string wal = ReadBytes(otherPath + "-wal");
  sqlite3_close(other);
  ASSERT_GT(wal.size(), 32u);
  WriteBytes(path + "-wal", wal);

  LogCapture log;
  OpenStore();
  EXPECT_EQ(Prefs::All().size(), 205u) << "the other database's log was replayed";
  EXPECT_EQ(Prefs::GetInt("TestCoins"), 4321);
  EXPECT_TRUE(ReadBytes(path + ".corrupt-20261223-101500-wal") == wal);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "write-ahead log"));
}

}  // namespace
}  // namespace km
