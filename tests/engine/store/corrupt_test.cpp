// A store file that is not a usable store is set aside untouched and a fresh one used.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "tests/engine/store/store_fixture.h"

namespace km {
namespace {

namespace fs = std::filesystem;

class PrefsCorrupt : public testing::StoreDirAtFixedTime {
 protected:
  // A real store with a few hundred rows, closed.
  std::string GoodStoreBytes() {
    OpenStore();
    for (int i = 0; i < 300; ++i) Prefs::SetString("key" + std::to_string(i), std::string(40, 'v'));
    EXPECT_TRUE(Prefs::Save());
    Prefs::UseMemory();
    return ReadBytes(path);
  }
};

TEST_F(PrefsCorrupt, UnusableFilesAreSetAsideAndAFreshStoreIsUsed) {
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the bytes of the bad file
  };
  const Case cases[] = {
      {"not a database", [] { return std::string("TestCoins=100\nthis is no store\n"); }},
      {"header only", [] { return std::string("SQLite format 3\0", 16) + std::string(84, '\x7f'); }},
      {"damaged pages",
       [this] {
         std::string b = GoodStoreBytes();
         // Scribble over the header of the second page (the table's first page).
         for (size_t i = 4096; i < 4096 + 64; ++i) b.at(i) = char(0x5a);
         return b;
       }},
      {"another program's table",
       [this] {
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
         return ReadBytes(path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    std::string bad = c.make();
    WriteBytes(path, bad);

    LogCapture log;
    auto store = SqlitePrefsBackend::Open(path);
    ASSERT_NE(store, nullptr);
    const std::string aside = path + ".corrupt-20261223-101500";
    EXPECT_EQ(store->setAside(), aside);
    EXPECT_TRUE(ReadBytes(aside) == bad) << "the set-aside file must keep the original bytes";
    EXPECT_TRUE(log.Contains(LogLevel::Error, aside));
    EXPECT_TRUE(store->LoadAll().empty());

    Prefs::Open(std::move(store));
    Prefs::SetInt("TestCoins", 100);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("TestCoins"), 100);
    Prefs::UseMemory();
  }
}

// Two bad files within one second do not share a name: the first one is kept.
TEST_F(PrefsCorrupt, ASecondBadFileDoesNotReplaceTheFirst) {
  WriteBytes(path, "first bad file");
  auto a = SqlitePrefsBackend::Open(path);
  ASSERT_NE(a, nullptr);
  a.reset();
  WriteBytes(path, "second bad file");
  auto b = SqlitePrefsBackend::Open(path);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->setAside(), path + ".corrupt-20261223-101500-1");
  EXPECT_EQ(ReadBytes(path + ".corrupt-20261223-101500"), "first bad file");
  EXPECT_EQ(ReadBytes(b->setAside()), "second bad file");
}

TEST_F(PrefsCorrupt, AStoreThatCannotBeMadeIsReportedNotFaked) {
  LogCapture log;
  EXPECT_EQ(SqlitePrefsBackend::Open(dir + "/missing/sub/prefs.sqlite"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot make a store"));
}

}  // namespace
}  // namespace km
