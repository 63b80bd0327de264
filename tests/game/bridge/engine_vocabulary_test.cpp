// The engine knows the native side's transport, not the publisher's vocabulary: no source of
// engine/ names a command of the SDK or a message it answers with. The names are read from
// the bridge's one table of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/bridge/client_ide.h"

namespace km::game {
namespace {

namespace fs = std::filesystem;

TEST(EngineVocabulary, NoEngineSourceNamesACommandOrAnswerOfTheSdk) {
  using C = ClientIde;
  using A = ClientIdeAnswer;
  std::vector<std::string> names = {
      C::Img, C::Interstitial, C::Video, C::NativeNt, C::Native, C::iconNative, C::ShowBanner,
      C::HideBanner, C::GetADInfo, C::HideNative, C::Quit, C::MoreExciting, C::Yscl, C::YsclVal,
      C::Alert, C::Toast, C::TestNative, C::TestInterstitial, C::TestVideo, C::Ready,
      C::ChannelInfo, C::Logout, C::ABPath, C::ReqOperate, C::onSideBar, C::onInit, C::EnterGame,
      C::vibShort, C::vibLong, C::hasShortcut, C::installShortcut, C::isShortcut, A::callMsg,
      A::callFail, A::callChannel, A::callRpkAdInfo, A::callImgArr, A::callBool, A::callYSVal,
      A::callAbPath, A::callAcceptOperate, A::callNaviteData, A::callIconNaviteData,
      A::callSHowPP, A::AdjustCanvasScalers, kPictureSeparator};
  for (int i = 1; i <= 8; ++i) names.push_back(kAudioCommandNames[i]);

  const fs::path engine = fs::path(KM_TEST_DIR).parent_path() / "engine";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(engine)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    ++files;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (const std::string& name : names)
      EXPECT_EQ(source.find("\"" + name + "\""), std::string::npos)
          << entry.path().filename().string() << " names the SDK's \"" << name << "\"";
  }
  EXPECT_GT(files, 50) << "the engine's sources were found under " << engine;
}

}  // namespace
}  // namespace km::game
