// Every stored fuzz input (the seeds and every input that ever crashed a parser) replayed
// through its parser in the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "fuzz/targets.h"

namespace km::fuzz {
namespace {

namespace fs = std::filesystem;

TEST(FuzzCorpus, EveryStoredInputGoesThroughItsParser) {
  const fs::path root = fs::path(KM_TEST_DIR).parent_path() / "fuzz";
  LogCapture quiet;  // the parsers log every rejection
  Log::SetConsole(false);
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    int inputs = 0;
    for (const char* kind : {"corpus", "crashes"}) {
      fs::path dir = root / kind / t.name;
      ASSERT_TRUE(fs::is_directory(dir)) << dir;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string bytes = ss.str();
        SCOPED_TRACE(entry.path().string());
        t.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
      }
    }
    EXPECT_GT(inputs, 0) << "no seeds for " << t.name;
  }
  Log::SetConsole(true);
}

}  // namespace
}  // namespace km::fuzz
