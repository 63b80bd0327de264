// The scenario runner's own failures: what a command that breaks below it does to the run.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/scenario.h"

namespace km {
namespace {

ScenarioRegistrar gThrows{
    "test-throws", "test-throws (fails below the command)",
    [](ScenarioContext&, const auto&) { throw std::runtime_error("bad thing below"); }};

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
