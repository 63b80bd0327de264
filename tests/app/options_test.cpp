// The command line: what each option takes, and the clear error for what it refuses.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/options.h"

namespace km::app {
namespace {

// Parses one long line and then an empty one, to pin both the values taken and the defaults.
TEST(Options, AcceptedLines) {
  auto r = ParseOptions({"--headless", "--frames", "120", "--script", "a.txt", "--data-dir",
                         "/tmp/d", "--lang", "zh", "--seed", "42", "--scene", "Ride",
                         "--operate", "Lucky bag rain"});
  ASSERT_TRUE(r.options) << r.error;
  const Options& o = *r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.script, "a.txt");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.lang, "zh");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.scene, "Ride");
  EXPECT_EQ(o.operate, "Lucky bag rain");
  // No argument above sets this, so it is the default step.
  EXPECT_DOUBLE_EQ(o.frameTime, 1.0 / 60.0);

  // An empty line is accepted. Its frame count of -1 is a value that --frames itself refuses (see
  // the refused lines below), so it cannot be mistaken for a count someone typed.
  auto none = ParseOptions({});
  ASSERT_TRUE(none.options);
  EXPECT_FALSE(none.options->headless);
  EXPECT_EQ(none.options->frames, -1);
  EXPECT_TRUE(ParseOptions({"--help"}).options->showHelp);
  EXPECT_TRUE(ParseOptions({"--version"}).options->showVersion);
}

// What the console shows: a player's window the warnings and errors, automation every info
// line, --verbose the details too, --quiet only errors.
TEST(Options, ConsoleLevels) {
  // `least` is the lowest level that should reach the console. The case with --headless and
  // --quiet shows that --quiet outranks the Info level --headless gives alone.
  struct Case {
    std::vector<std::string> args;
    LogLevel least;
  } cases[] = {
      {{}, LogLevel::Warning},
      {{"--headless"}, LogLevel::Info},
      {{"--offscreen"}, LogLevel::Info},
      {{"--script", "s.txt"}, LogLevel::Info},
      {{"--verbose"}, LogLevel::Debug},
      {{"--headless", "--quiet"}, LogLevel::Error},
      {{"-q"}, LogLevel::Error},
  };
  for (const auto& c : cases) {
    auto r = ParseOptions(c.args);
    // ASSERT and not EXPECT, because the next line dereferences the options.
    ASSERT_TRUE(r.options) << r.error;
    // The first case has no arguments, and args[0] would read past the end of its empty vector.
    EXPECT_EQ(ConsoleLevel(*r.options), c.least) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

// Each refused line must give no options and an error that says what was wrong. The cases cover
// missing, empty, malformed and overflowing values, options that exclude each other and one that
// needs another beside it.
TEST(Options, RefusedLinesNameTheProblem) {
  // The long runs of nines overflow a 64-bit integer and must be refused, not wrapped or clamped;
  // "12x" shows that digits followed by other text are no number. --headless is tried both before
  // and after --screenshot, so the answer must not depend on their order. In the last case the
  // newline must come back as a backslash and an n, which keeps the error on one line.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"--operate"}, "--operate needs an event type"},
      {{"headless"}, "unknown argument 'headless'"},
      {{"--frames"}, "--frames needs a whole number"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames", "-1"}, "--frames needs a whole number"},
      {{"--frames", "12x"}, "--frames needs a whole number"},
      {{"--frames", "99999999999999999999999"}, "--frames needs a whole number"},
      {{"--seed", "-3"}, "--seed needs a whole number"},
      {{"--seed", "99999999999999999999999"}, "--seed needs a whole number"},
      {{"--lang", "fr"}, "--lang must be zh or en"},
      {{"--lang"}, "--lang must be zh or en"},
      {{"--script"}, "--script needs a file"},
      {{"--data-dir", ""}, "--data-dir needs a directory"},
      {{"--scene", ""}, "--scene needs a scene name"},
      {{"--at", "nan"}, "--at needs a number of seconds"},
      {{"--verbose", "--quiet"}, "--verbose and --quiet exclude each other"},
      {{"--assets"}, "--assets needs a directory"},
      {{"--script", ""}, "--script needs a file"},
      {{"--channel", ""}, "--channel needs a file"},
      {{"--screenshot", ""}, "--screenshot needs a file"},
      {{"--screenshot", "a.png", "--at", "2", "--headless"}, "--screenshot needs a window"},
      {{"--headless", "--screenshot", "a.png"}, "--screenshot needs a window"},
      {{"--at", "2"}, "--at goes with --screenshot"},
      {{"--bad\n[info] scenario passed"}, "unknown argument '--bad\\n[info] scenario passed'"},
  };
  for (const auto& c : cases) {
    auto r = ParseOptions(c.args);
    // Every case here has at least one argument, so args[0] can serve as the label.
    EXPECT_FALSE(r.options) << c.args[0];
    // A substring match: the message may say more than the expected words.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace km::app
