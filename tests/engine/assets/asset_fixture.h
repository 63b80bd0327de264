#pragma once
// Shared by the asset tests: a private asset folder, an engine and a log capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km::test {

class AssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoots_ = Resources::Roots();
    dir_ = std::filesystem::temp_directory_path() /
           ("km-assets-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Resources::SetRoots({dir_.string()});
  }
  void TearDown() override {
    Resources::SetRoots(savedRoots_);
    std::filesystem::remove_all(dir_);
  }
  // Writes `text` as the asset `path` (".json" added).
  void WriteAsset(const std::string& path, const std::string& text) {
    auto file = dir_ / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  size_t RootCount() { return engine.ActiveScene().Roots().size(); }

  Engine engine;
  LogCapture log;
  std::filesystem::path dir_;

 private:
  std::vector<std::string> savedRoots_;
};

}  // namespace km::test
