// The scenario runner's own failures: what a command that breaks below it does to the run.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenario.h"

namespace km {
namespace {

ScenarioRegistrar gThrows{
    "test-throws", "test-throws (fails below the command)",
    [](ScenarioContext&, const auto&) { throw std::runtime_error("bad thing below"); }};

// Heap bytes in use, as the allocator counts them (0 where it does not, as under ASan).
size_t HeapInUse() { return mallinfo2().uordblks; }
size_t gHeapMark = 0;
ScenarioRegistrar gChatter{
    "test-chatter", "test-chatter N (N log lines, as a long run of rides writes them)",
    [](ScenarioContext&, const auto& a) {
      long long n = ScenarioContext::Integer(a[0], "N");
      for (long long i = 0; i < n; ++i)
        Log::Info("a ride's line, the kind a long headless run writes by the thousand " + std::to_string(i));
    }};
size_t gHeapGrown = 0;
ScenarioRegistrar gHeapMarkCmd{"test-heap-mark", "test-heap-mark",
                               [](ScenarioContext&, const auto&) { gHeapMark = HeapInUse(); }};
ScenarioRegistrar gHeapGrowthCmd{"test-heap-growth", "test-heap-growth", [](ScenarioContext&, const auto&) {
                                   size_t now = HeapInUse();
                                   gHeapGrown = now - std::min(now, gHeapMark);
                                 }};

// A long run does not keep its log lines: what expect-log asks is kept per text it names,
// so the memory of a run of any length stays flat, and the answers stay right.
TEST(ScenarioRunner, ALongRunKeepsNoLogLinesAndStillAnswersExpectLog) {
  Engine engine;
  Log::SetConsole(false);
  auto r = RunScenario(
      "test-chatter 1000\ntest-heap-mark\ntest-chatter 200000\ntest-heap-growth\n"
      "expect-log \"by the thousand 199999\"\nexpect-no-log \"never written\"\n",
      "long.txt", engine, [&] { engine.Frame(1.0 / 60); });
  Log::SetConsole(true);
  EXPECT_TRUE(r.ok) << r.message;
  // 200,000 kept lines would be over 20 MB.
  EXPECT_LT(gHeapGrown, size_t(2) << 20) << "the run kept its log lines";
  auto failed = RunScenario("test-chatter 3\nexpect-log \"no such line\"\n", "short.txt", engine,
                            [&] { engine.Frame(1.0 / 60); });
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.message.find("last line: a ride's line"), std::string::npos) << failed.message;
}

TEST(ScenarioRunner, AnErrorBelowACommandFailsTheRunAtItsLine) {
  Engine engine;
  int frames = 0;
  auto r = RunScenario("frames 2\n\ntest-throws\nframes 5\n", "x.txt", engine, [&] {
    engine.Frame(1.0 / 60);
    ++frames;
  });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "x.txt:3: test-throws: stopped by an error: bad thing below");
  EXPECT_EQ(frames, 2);  // nothing after the failing line ran
}

}  // namespace
}  // namespace km
