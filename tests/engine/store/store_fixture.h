#pragma once
// A fresh directory per test for store files; the process-wide Prefs go back to memory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/clock.h"
#include "engine/store/prefs.h"
#include "engine/store/sqlite_store.h"

namespace km::testing {

class StoreDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "km-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = dir + "/prefs.sqlite";
  }
  void TearDown() override {
    Prefs::UseMemory();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Opens the file at `path` as the store in use.
  void OpenStore() {
    auto backend = SqlitePrefsBackend::Open(path);
    ASSERT_NE(backend, nullptr);
    Prefs::Open(std::move(backend));
  }
  // Closes the file (as a quit does) and opens it again.
  void Reopen() {
    Prefs::UseMemory();
    OpenStore();
  }
  static std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string dir;
  std::string path;
};

// The same, with the wall clock held at one moment (the set-aside files carry it in their names).
class StoreDirAtFixedTime : public StoreDir {
 protected:
  void SetUp() override {
    StoreDir::SetUp();
    Clock::Set({2026, 12, 23, 10, 15, 0});
  }
  void TearDown() override {
    Clock::UseSystem();
    StoreDir::TearDown();
  }
};

}  // namespace km::testing
