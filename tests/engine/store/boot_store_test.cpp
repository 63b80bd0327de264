// The program's data directory, log file and store, driven through kestrel-moto itself.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/engine/store/store_fixture.h"

namespace km {
namespace {

namespace fs = std::filesystem;

// Two fixtures work inside the directory that StoreDir provides. StoreProgram runs the whole
// program on short scripts and checks exit codes, output and what lands in the data directory;
// DataDirEnv calls ResolveDataDir within the test process under different environments. Play uses
// the same script and output file names on each call, so what one run hands to the next is the
// data directory alone.
class StoreProgram : public testing::StoreDir {
 protected:
  // Runs a script headless on the data directory; returns the exit code, output in `out`.
  int Play(const std::string& script, const std::string& dataDir, std::string& out) {
    std::string file = dir + "/script.txt";
    WriteBytes(file, script);
    std::string log = dir + "/out.txt";
    std::string cmd = std::string("'") + KM_PROGRAM + "' --headless --data-dir '" + dataDir +
                      "' --script '" + file + "' > '" + log + "' 2>&1";
    // system() returns a wait status, not the exit code, so it is decoded below; a run that did
    // not exit normally gives -1, which matches no code expected here.
    int status = std::system(cmd.c_str());
    out = ReadBytes(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(StoreProgram, ValuesSetInOneRunAreThereInTheNext) {
  // Neither level is made by the test, so the first run has to create both.
  std::string data = dir + "/data/nested";
  std::string out;
  ASSERT_EQ(Play("pref-set TestCoins int 500\npref-set Name string \"two words\"\n"
                 "pref-set MusicValue float 0.5\n",
                 data, out),
            0)
      << out;
  EXPECT_TRUE(fs::exists(data + "/prefs.sqlite"));
  EXPECT_NE(ReadBytes(data + "/kestrel-moto.log").find("scenario passed"), std::string::npos);

  // This is a new process, so the values can only have come from disk; that is why the run before
  // it is an ASSERT.
  ASSERT_EQ(Play("expect-pref TestCoins 500\nexpect-pref Name \"two words\"\n"
                 "expect-pref MusicValue 0.5\npref-dump\n",
                 data, out),
            0)
      << out;
  EXPECT_NE(out.find("TestCoins = int 500"), std::string::npos) << out;

  EXPECT_EQ(Play("expect-pref TestCoins 400\n", data, out), 1);
  EXPECT_NE(out.find("expected 'TestCoins' = 400, saw int 500"), std::string::npos) << out;
  EXPECT_EQ(Play("expect-pref Missing 1\n", data, out), 1);
  EXPECT_NE(out.find("saw no such key"), std::string::npos) << out;
  EXPECT_EQ(Play("pref-set TestCoins long 5\n", data, out), 1);
  EXPECT_NE(out.find("int, float or string"), std::string::npos) << out;
}

TEST_F(StoreProgram, AnUnusableDataDirectoryStopsWithCode2) {
  WriteBytes(dir + "/afile", "x");
  std::string out;
  EXPECT_EQ(Play("frames 1\n", dir + "/afile", out), 2);
  EXPECT_NE(out.find("data directory"), std::string::npos) << out;
  // A path below a regular file cannot be created, so this fails at a parent and not at the last
  // name.
  EXPECT_EQ(Play("frames 1\n", dir + "/afile/below", out), 2);
}

class DataDirEnv : public testing::StoreDir {
 protected:
  void SetUp() override {
    StoreDir::SetUp();
    // The environment belongs to the whole test process. A variable that was unset gets no entry
    // in `saved`, which tells TearDown to unset it again instead of restoring an empty value.
    for (const char* name : {"XDG_DATA_HOME", "HOME"})
      if (const char* v = std::getenv(name)) saved[name] = v;
  }
  void TearDown() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      if (saved.count(name)) setenv(name, saved[name].c_str(), 1);
      else unsetenv(name);
    }
    StoreDir::TearDown();
  }
  std::map<std::string, std::string> saved;
};

TEST_F(DataDirEnv, ChoosesTheDirectoryTheUsualWay) {
  struct Case {
    const char* what;
    // nullopt means the variable is unset, which differs from set but empty.
    std::optional<std::string> xdg, home;
    std::string overrideDir;
    std::string expected;  // relative to the test directory; empty: an error
  };
  const Case cases[] = {
      {"--data-dir wins", dir + "/xdg", dir + "/home", dir + "/given", "/given"},
      {"XDG_DATA_HOME", dir + "/xdg", dir + "/home", "", "/xdg/kestrel-moto"},
      {"relative XDG_DATA_HOME is ignored", std::string("rel/xdg"), dir + "/home", "",
       "/home/.local/share/kestrel-moto"},
      {"HOME only", std::nullopt, dir + "/home", "", "/home/.local/share/kestrel-moto"},
      {"neither", std::nullopt, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both variables are set or unset for each row, so nothing carries over from the row before.
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    if (c.home) setenv("HOME", c.home->c_str(), 1);
    else unsetenv("HOME");
    std::string error;
    std::string got = ResolveDataDir(c.overrideDir, error);
    if (c.expected.empty()) {
      EXPECT_EQ(got, "");
      EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
    } else {
      EXPECT_EQ(got, dir + c.expected) << error;
      // The returned directory must already exist: for "/xdg/kestrel-moto" the test itself makes
      // neither level.
      EXPECT_TRUE(fs::is_directory(got));
    }
  }
}

}  // namespace
}  // namespace km
