// The game's floors hold: a folder includes only the folders below it (docs/architecture.md),
// and engine/ includes nothing of the game. Read straight from the sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the sources as plain text and reports each quoted include whose path begins with a prefix
// forbidden to the folder it is in. The table in the test is the whole rule: a row covers its
// subfolders too, and a folder without a row is not checked. A violation does not stop the walk,
// so one run lists them all with file and line.
struct Floor {
  const char* folder;                   // under the source root
  std::vector<const char*> forbidden;   // include prefixes it must not use
};

TEST(GameFloors, NoFolderIncludesAFolderAboveIt) {
  const std::vector<Floor> floors = {
      {"engine", {"game/", "app/"}},
      {"game/replay", {"game/flow/", "game/panels/", "game/rewards/", "game/legacy/"}},
      {"game/ride", {"game/flow/", "game/panels/", "game/rewards/", "game/replay/"}},
      {"game/ui", {"game/flow/", "game/panels/", "game/rewards/", "game/ride/"}},
      {"game/bridge", {"game/flow/", "game/panels/", "game/rewards/", "game/ride/", "game/ui/"}},
      {"game/audio", {"game/flow/", "game/panels/", "game/rewards/", "game/ride/", "game/ui/", "game/bridge/"}},
      {"game/progress", {"game/flow/", "game/panels/", "game/rewards/", "game/ride/", "game/ui/", "game/bridge/"}},
      {"game/locale", {"game/flow/", "game/panels/", "game/rewards/", "game/ride/", "game/ui/", "game/bridge/"}},
      {"game/analytics", {"game/flow/", "game/panels/", "game/rewards/", "game/ride/", "game/ui/",
                          "game/bridge/", "game/legacy/"}},
      {"game/legacy", {"game/flow/", "game/panels/", "game/rewards/"}},
  };
  const fs::path root = fs::path(KM_TEST_DIR).parent_path();
  // Group 1 is the path between the quotes. Includes in angle brackets, and lines commented out
  // with slashes, do not match.
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  int files = 0;
  for (const Floor& floor : floors) {
    const fs::path dir = root / floor.folder;
    // A missing folder passes silently; the file count at the end catches a wrong root, where
    // nothing would be checked.
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      int number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        // rfind from position 0 can match only at the start: "game/ui/x.h" gives 0 for "game/ui/",
        // while "tests/game/ui/x.h" gives npos and passes.
        for (const char* prefix : floor.forbidden)
          EXPECT_NE(m[1].str().rfind(prefix, 0), 0u)
              << fs::relative(entry.path(), root).string() << ":" << number << " includes " << m[1]
              << ", a floor above " << floor.folder;
      }
    }
  }
  EXPECT_GT(files, 50) << "the sources were found under " << root;
}

}  // namespace
