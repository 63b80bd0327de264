/*
 * Checks the typed key-value store on both sides of the disk: what a read gives while the values
 * sit in memory, and what it gives once the file has been closed and opened again. Each test opens
 * a store at the fixture's path, sets values through the process-wide Prefs and saves them. Reopen
 * drops to memory before it opens the file, so the second round of reads can only come from what
 * was saved. The last test also puts rows in with plain SQL while the store is closed.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <functional>

#include "engine/core/log.h"
#include "tests/engine/store/store_fixture.h"

namespace km {
namespace {

using PrefsStore = testing::StoreDir;

// Reads the key as the given type with the given default.
struct Read {
  const char* what;
  // Brings the key "k" into the state under test; empty for the missing-key cases.
  std::function<void()> set;
  std::function<bool()> readsDefault;  // true when the read gave the caller's default
};

// Each default differs from what a silent conversion would give. An int 3 is read as a float with
// default 9.5, so a store that converted would answer 3.0 and fail the case.
std::vector<Read> DefaultCases() {
  return {
      {"missing int", [] {}, [] { return Prefs::GetInt("k", 7) == 7; }},
      {"missing float", [] {}, [] { return Prefs::GetFloat("k", 2.5f) == 2.5f; }},
      {"missing string", [] {}, [] { return Prefs::GetString("k", "none") == "none"; }},
      {"int read as float", [] { Prefs::SetInt("k", 3); }, [] { return Prefs::GetFloat("k", 9.5f) == 9.5f; }},
      {"int read as string", [] { Prefs::SetInt("k", 3); }, [] { return Prefs::GetString("k", "d") == "d"; }},
      {"float read as int", [] { Prefs::SetFloat("k", 3.0f); }, [] { return Prefs::GetInt("k", -1) == -1; }},
      {"string read as int", [] { Prefs::SetString("k", "12"); }, [] { return Prefs::GetInt("k", 5) == 5; }},
      {"string read as float", [] { Prefs::SetString("k", "1.5"); }, [] { return Prefs::GetFloat("k", 0.5f) == 0.5f; }},
      {"deleted int", [] { Prefs::SetInt("k", 3); Prefs::DeleteKey("k"); }, [] { return Prefs::GetInt("k", 8) == 8; }},
      {"int retyped as string", [] { Prefs::SetInt("k", 3); Prefs::SetString("k", "x"); }, [] { return Prefs::GetInt("k", 4) == 4 && Prefs::GetString("k") == "x"; }},
  };
}

TEST_F(PrefsStore, MissingKeysAndOtherTypesReadAsTheDefaultInMemoryAndAfterReload) {
  for (const Read& c : DefaultCases()) {
    SCOPED_TRACE(c.what);
    // All cases use the key "k", so a value saved by one would otherwise be loaded by the next.
    std::filesystem::remove(path);
    OpenStore();
    c.set();
    EXPECT_TRUE(c.readsDefault()) << "in memory";
    ASSERT_TRUE(Prefs::Save());
    // Shows that the type is saved along with the value: a 3 stored as an int must still not read
    // as a float.
    Reopen();
    EXPECT_TRUE(c.readsDefault()) << "after reload";
  }
}

TEST_F(PrefsStore, SavedValuesComeBackWithTheirTypes) {
  OpenStore();
  const std::string tricky = "'); DROP TABLE prefs; --";
  Prefs::SetInt("TestCoins", 1200);
  Prefs::SetInt("min", INT_MIN);
  Prefs::SetInt("max", INT_MAX);
  Prefs::SetFloat("MusicValue", 0.35f);
  Prefs::SetFloat("tiny", 1e-30f);
  Prefs::SetString("TestBrawnsTime", "2026/12/23 10:15:00");
  Prefs::SetString("empty", "");
  Prefs::SetString("zh", "隐私政策");
  // Pasted into a statement as text, this would close the literal and run a second command; it
  // serves as key and value to cover both.
  Prefs::SetString(tricky, tricky);
  // The lengths are given because a string built from a plain literal would stop at the nul.
  Prefs::SetString(std::string("nul\0inside", 10), std::string("a\0b", 3));
  Prefs::SetInt("gone", 1);
  ASSERT_TRUE(Prefs::Save());
  // The first save has already written this key, so the second must remove an existing row.
  Prefs::DeleteKey("gone");
  Prefs::SetInt("TestCoins", 1300);
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetInt("TestCoins", 9999);  // not saved: a reload does not see it

  Reopen();
  EXPECT_EQ(Prefs::GetInt("TestCoins"), 1300);
  EXPECT_EQ(Prefs::GetInt("min"), INT_MIN);
  EXPECT_EQ(Prefs::GetInt("max"), INT_MAX);
  // Compared exactly, so any rounding on the way to the file or back fails here.
  EXPECT_EQ(Prefs::GetFloat("MusicValue"), 0.35f);
  EXPECT_EQ(Prefs::GetFloat("tiny"), 1e-30f);
  EXPECT_EQ(Prefs::GetString("TestBrawnsTime"), "2026/12/23 10:15:00");
  // An empty string is a stored value: if it were dropped, the next read would give "x".
  EXPECT_TRUE(Prefs::HasKey("empty"));
  EXPECT_EQ(Prefs::GetString("empty", "x"), "");
  EXPECT_EQ(Prefs::GetString("zh"), "隐私政策");
  EXPECT_EQ(Prefs::GetString(tricky), tricky);
  EXPECT_EQ(Prefs::GetString(std::string("nul\0inside", 10)), std::string("a\0b", 3));
  EXPECT_FALSE(Prefs::HasKey("gone"));
  EXPECT_EQ(Prefs::All().size(), 10u);

  // The ten rows are in the file by now, so the save must clear them there too, or they would come
  // back on reload.
  Prefs::DeleteAll();
  Prefs::SetInt("after", 1);
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::All().size(), 1u);
  EXPECT_EQ(Prefs::GetInt("after"), 1);
}

// Rows written by something else (an older build, a hand edit) that do not fit their
// type read as the default, each with a logged error; the rest of the store loads.
TEST_F(PrefsStore, RowsThatDoNotFitTheirTypeReadAsTheDefault) {
  OpenStore();
  Prefs::SetInt("good", 5);
  ASSERT_TRUE(Prefs::Save());
  Prefs::UseMemory();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES ('textAsInt', 0, 'abc'),"
                         " ('huge', 0, 9000000000), ('blobString', 2, x'00ff'),"
                         " ('oddType', 7, 1), ('nanFloat', 1, 'x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  LogCapture log;
  OpenStore();
  EXPECT_EQ(Prefs::GetInt("good"), 5);
  EXPECT_EQ(Prefs::GetInt("textAsInt", -1), -1);
  // 9000000000 is above INT_MAX; cut to 32 bits it would read as 410065408 instead of the default.
  EXPECT_EQ(Prefs::GetInt("huge", -1), -1);
  EXPECT_EQ(Prefs::GetString("blobString", "d"), "d");
  EXPECT_EQ(Prefs::GetInt("oddType", -1), -1);
  EXPECT_EQ(Prefs::GetFloat("nanFloat", 1.5f), 1.5f);
  // The key is searched for with its quotes, so the message must name that very key.
  for (const char* key : {"textAsInt", "huge", "blobString", "oddType", "nanFloat"})
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("'") + key + "'")) << key;
}

}  // namespace
}  // namespace km
