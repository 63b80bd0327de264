// The ride through the real program: a scenario starts Level1, rides into an obstacle and
// sees the lost panel two seconds after the crash.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct ProgramRun {
  int code = -1;
  std::string output;
};

ProgramRun RunProgram(const std::string& args) {
  char dir[] = "/tmp/km-ride-flow-XXXXXX";
  if (!mkdtemp(dir)) return {};
  std::string cmd = std::string(KM_PROGRAM) + " --headless --data-dir " + dir + " " + args + " 2>&1";
  ProgramRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::system(("rm -rf " + std::string(dir)).c_str());
  return r;
}

TEST(RideFlow, RidingIntoTheFirstObstacleOpensTheLostPanelTwoSecondsLater) {
  ProgramRun r = RunProgram(std::string("--scene Level1 --script ") + KM_TEST_DIR + "/flows/ride_crash.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("初始化自行车模型"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Cell: onReqOperate , parame: 4"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

}  // namespace
