// The operate-event handler made from the shipped "Templates/NexaOperate": the channel
// record reaches its callbacks with the handler's entrance switches, picture answers without
// a picture get the shipped default pictures, and accepted operate events start their
// templates (or only log while none is set).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/activity.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_message.h"
#include "game/bridge/client_ide_system.h"
#include "game/rewards/nexa_operate_function.h"

namespace km::game {
namespace {

class OperateHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    // The entity's name is the address that Send delivers to, so the two must match.
    receiver = engine.CreateEntity("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
    // The cast gives null when the template yields no handler or one of another type, so each test
    // asserts on it first.
    handler = dynamic_cast<NexaOperateFunction*>(receiver->OperateHandler());
  }
  // Runs one frame after the delivery, so that work left to the next frame is done before the
  // checks.
  void Send(const std::string& method, const std::string& text) {
    host::Deliver("ClientIdeMessage", method, text);
    engine.Frame(1.0 / 60);
  }
  Engine engine;
  LogCapture log;
  ClientIdeMessage* receiver = nullptr;
  NexaOperateFunction* handler = nullptr;
};

TEST_F(OperateHandler, TheTemplateMakesTheHandlerAndTheRecordReachesItsCallbacks) {
  ASSERT_NE(handler, nullptr) << "Templates/NexaOperate carries a NexaOperateFunction";
  EXPECT_EQ(handler->entity().Parent(), &receiver->entity());
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Templates/NexaOperate"));

  std::vector<ChannelObj> served;
  // Both requests are in place before the first answer is sent; the two answers together must lead
  // to exactly two calls.
  for (int i = 0; i < 2; ++i)
    ClientIdeSystem::Control(ClientIde::ChannelInfo,
                             ChannelCallback([&](const ChannelObj& c) { served.push_back(c); }));
  // The entrance text is split at the underscore, one switch for each part: "true_false" becomes
  // {true, false}.
  Send("callChannel", R"({"channelName":"vivo","safeSize":40,"entrance":"true_false","AGE":12})");
  Send("callChannel", "");  // the configuration held, for the second requester
  ASSERT_EQ(served.size(), 2u);
  for (const ChannelObj& c : served) {
    EXPECT_EQ(c.initChannel(), Channel::vivo);
    EXPECT_EQ(c.safeSize(), 40);
    EXPECT_EQ(c.AGE(), 12);
    EXPECT_EQ(c.entranceArr(), (std::vector<bool>{true, false}));
  }
  // The handler keeps the switches for itself as well, apart from the record passed to the
  // callbacks.
  EXPECT_EQ(handler->entranceArr, (std::vector<bool>{true, false}));
}

TEST_F(OperateHandler, PictureAnswersWithoutAPictureGetTheShippedDefaults) {
  ASSERT_NE(handler, nullptr);
  ASSERT_EQ(handler->DefaultPictureCount(), 3u) << "start, loading and main panel";
  std::vector<Sprite> got;
  // Picture indexes count from 1, while `got` counts from 0, so index 2 lands in got[1].
  for (int index : {1, 2, 3}) {
    ClientIdeSystem::Control(ClientIde::Img, index,
                             PictureCallback([&](Sprite p) { got.push_back(p); }));
    // For index 1 the answer reads "1_Nexa_": nothing follows the last underscore, and the
    // handler's default picture takes the empty place.
    Send("callImgArr", std::to_string(index) + "_Nexa_");
  }
  ASSERT_EQ(got.size(), 3u);
  // The start and loading backgrounds fill the screen; the main menu's is its top banner.
  const int sizes[3][2] = {{960, 540}, {960, 540}, {1536, 200}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(got[i], nullptr) << i;
    EXPECT_EQ(got[i]->width, sizes[i][0]) << i;
    EXPECT_EQ(got[i]->height, sizes[i][1]) << i;
  }
  EXPECT_NE(got[0], got[1]);
  // Compares the sprites themselves and not their contents, so decoding the picture again would
  // fail here.
  EXPECT_EQ(handler->DefaultPicture(2), got[1]) << "decoded once, then shared";
  // One past the third and last default gives null.
  EXPECT_EQ(handler->DefaultPicture(4), nullptr);
}

TEST_F(OperateHandler, AcceptedEventsStartTheirTemplatesOrOnlyLog) {
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->LBR.path, "Templates/FDYEvent") << "the shipped rain event";
  EXPECT_EQ(handler->RP.path, "Templates/FDEvent") << "the shipped props event";
  // An empty reference stands for an event with no template set; the event is still logged but
  // creates no child.
  handler->LBR = {};
  Send("callAcceptOperate", "Lucky bag rain");
  EXPECT_TRUE(log.Contains("接收到类型Lucky bag rain,请求显示"));
  EXPECT_TRUE(log.Contains("福袋雨事件处理"));
  EXPECT_EQ(handler->entity().ChildCount(), 0u) << "no event template set yet: only the logs";

  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("km-operate-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Templates");
  // The template is stored inactive, so the ActiveSelf check below can pass only if the handler
  // activates what it makes.
  std::ofstream(dir / "Templates" / "PropsEvent.json")
      << R"({"name": "PropsEvent", "tag": "FD", "active": false})";
  // The roots outlive this test's engine, so they are kept here and put back at the end for the
  // tests that follow.
  const auto roots = Resources::Roots();
  // The shipped folders stay in the list behind the temporary one, so shipped assets can still be
  // found.
  Resources::SetRoots({dir.string(), KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  handler->RP = {"Templates/PropsEvent"};
  log.Clear();
  Send("callAcceptOperate", "Random props");
  EXPECT_TRUE(log.Contains("随机道具事件处理"));
  ASSERT_EQ(handler->entity().ChildCount(), 1u);
  Entity* event = handler->entity().Child(0);
  EXPECT_EQ(event->Name(), "PropsEvent");
  EXPECT_TRUE(event->ActiveSelf()) << "made as a child and activated";

  // The rain and props messages both contain the text that must be absent below, so the earlier
  // entries have to go first.
  log.Clear();
  Send("callAcceptOperate", "Something else");
  EXPECT_TRUE(log.Contains("接收到类型Something else,请求显示"));
  EXPECT_FALSE(log.Contains("事件处理"));
  // An unknown type is logged as received but starts nothing; the one child is still the props
  // event.
  EXPECT_EQ(handler->entity().ChildCount(), 1u);
  Resources::SetRoots(roots);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace km::game
