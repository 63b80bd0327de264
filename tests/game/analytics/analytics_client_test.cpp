// The analytics client's file: one JSON line per event, in order, readable back; texts that
// are not plain stay valid JSON; a file that cannot be written loses the game nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/analytics/analytics_client.h"

namespace km::game {
namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::json> ReadLines(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class Analytics : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("km-analytics-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Clock::Set(DateTime{2026, 12, 24, 21, 0, 5});
  }
  void TearDown() override {
    Clock::UseSystem();
    fs::remove_all(dir);
  }
  fs::path dir;
  Engine engine;
  LogCapture log;
};

TEST_F(Analytics, EventsAreAppendedAsJsonLinesInOrder) {
  auto& a = AnalyticsClient::Of(engine);
  a.SetFile((dir / "analytics.jsonl").string());
  a.Hit("menu", "early", "buton");  // before tracking: kept, marked
  a.StartTracking();
  a.StartTracking();  // once per run
  a.Hit("menu", "freemod", "buton");
  a.Hit("quote\"s", "new\nline", std::string("bad\xff utf8\x01", 10));
  auto lines = ReadLines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["type"], "hit");
  EXPECT_EQ(lines[0]["tracking"], false);
  EXPECT_EQ(lines[1]["type"], "start");
  EXPECT_EQ(lines[1]["time"], "2026/12/24 21:00:05");
  EXPECT_EQ(lines[2]["category"], "menu");
  EXPECT_EQ(lines[2]["action"], "freemod");
  EXPECT_EQ(lines[2]["label"], "buton");
  EXPECT_EQ(lines[2]["tracking"], true);
  EXPECT_EQ(lines[2]["session"], lines[1]["session"]);
  EXPECT_EQ(lines[3]["category"], "quote\"s");
  EXPECT_EQ(lines[3]["action"], "new\nline");
  const std::string label = lines[3]["label"];
  EXPECT_EQ(label.rfind("bad", 0), 0u);
  EXPECT_EQ(label.find('\xff'), std::string::npos) << "invalid UTF-8 is replaced";
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["seq"], i);
    EXPECT_EQ(lines[i]["v"], 1);
  }
  // A second run appends after the first.
  {
    Engine second;
    auto& b = AnalyticsClient::Of(second);
    b.SetFile((dir / "analytics.jsonl").string());
    b.StartTracking();
  }
  EXPECT_EQ(ReadLines(dir / "analytics.jsonl").size(), 5u);
}

TEST_F(Analytics, AnUnwritableFileIsWarnedOnceAndEventsStayInMemory) {
  auto& a = AnalyticsClient::Of(engine);
  a.SetFile((dir / "no-such-folder" / "analytics.jsonl").string());
  a.StartTracking();
  a.Hit("menu", "levelac", "buton");
  a.Hit("menu", "levelac", "buton");
  EXPECT_EQ(log.Count("analytics: cannot write"), 1);
  EXPECT_EQ(a.Hits().size(), 2u);
  EXPECT_EQ(a.Lines().size(), 3u);
  // A very long text is cut, the line stays one line.
  a.Hit(std::string(5000, 'x'), "a", "b");
  EXPECT_EQ(a.Hits().back().category.size(), 256u);
}

}  // namespace
}  // namespace km::game
