/*
 * Drives the receiver of the native side's answers as the game does: a request through
 * ClientIdeSystem::Control parks a callback, Send delivers a named message with its text, and the
 * callback is served with the parsed result. The tests share the fixture's engine, log, receiver
 * and operate-event handler, and often write to the receiver's fields first so that kept,
 * overwritten and reset values can be told apart. Broken, oversized and refused texts get as much
 * attention as good ones, since a request must not be left waiting by them. The last tests cover
 * how canvases and the main camera follow the shape of the screen.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <optional>

#include "engine/host/picture.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/bridge/screen_adaptation.h"
#include "tests/game/bridge/bridge_fixture.h"

namespace km::game::testing {
namespace {

// Adds a way to ask for the channel configuration and to look at what came back. A request is
// served by a later "callChannel" message, so a test calls AskChannel before the Send that is to
// answer it.
class Receiver : public BridgeTest {
 protected:
  // Parks one channel callback and keeps what it is served.
  void AskChannel() {
    ClientIdeSystem::Control("onChannelInfo",
                             ChannelCallback([this](const ChannelObj& c) { served.push_back(c); }));
  }
  // Holds copies, because the callback is handed a reference. Its size also tells how many
  // requests have been served.
  std::vector<ChannelObj> served;
};

TEST_F(Receiver, WakingOnceResetsTheConfigurationAndSaysReady) {
  EXPECT_EQ(ClientIdeMessage::Instance(), receiver);
  EXPECT_TRUE(log.Contains("赋值自身instance"));
  // The policy details view is made under the receiver.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "没有添加隐私政策UI!"));
  EXPECT_NE(receiver->entity().Find("DPrivacyPolicy"), nullptr);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Templates/NexaOperate"));
  // Living in the kept scene is what lets the receiver outlast scene loads.
  EXPECT_EQ(receiver->entity().GetScene(), &engine.KeptScene());
  EXPECT_TRUE(log.Contains("Cell: onReady , parame:  "));

  // A second receiver destroys itself and leaves the first in charge.
  Entity* other = engine.CreateEntity("Another");
  other->AddComponent<ClientIdeMessage>();
  EXPECT_TRUE(log.Contains("销毁自身"));
  // The second receiver's entity is looked up after a frame, which gives its destruction time to
  // take effect.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.Find("Another", true), nullptr);
  EXPECT_EQ(ClientIdeMessage::Instance(), receiver);
}

TEST_F(Receiver, WakingKeepsTheSceneValuesOfExitAndHealthAdvice) {
  Engine local;
  LogCapture quiet;
  // A separate engine is used because the fixture's receiver is already awake, and this test needs
  // one whose fields are filled in before it wakes.
  auto c = std::make_shared<ClientIdeMessage>();
  // Values from the scene, set before waking (as loading does).
  c->showExit = true, c->AGE = 12, c->SCIauthor = "author", c->showMail = true;
  c->initChannel = Channel::vivo, c->safeSize = 40;
  Entity* e = local.CreateEntity("R2");
  e->Attach(c, false);
  // The fixture's receiver belongs to another engine; this one wakes on its own.
  local.Awaken(e);
  // Waking splits the fields in two groups: the exit switch and the health-advice values stay as
  // the scene set them, while showMail, the channel and the safe-area size go back to their
  // defaults.
  EXPECT_TRUE(c->showExit);
  EXPECT_EQ(c->AGE, 12);
  EXPECT_EQ(c->SCIauthor, "author");
  EXPECT_FALSE(c->showMail);
  EXPECT_EQ(c->initChannel, Channel::Null);
  EXPECT_EQ(c->safeSize, 0);
}

TEST_F(Receiver, AnEmptyConfigurationServesTheStoredOne) {
  receiver->showExit = true;  // as set in the scene
  AskChannel();
  // An empty text is not an error: it means "use what you hold". That is why showExit, set
  // directly above, must come back as true.
  Send("callChannel", "");
  ASSERT_EQ(served.size(), 1u);
  const ChannelObj& c = served[0];
  EXPECT_TRUE(log.Contains("使用默认参数"));
  EXPECT_EQ(c.initChannel(), Channel::Null);
  EXPECT_EQ(c.platform(), Platform::Null);
  EXPECT_TRUE(c.showExit());
  EXPECT_FALSE(c.moreGames() || c.ysclBtn() || c.showMail() || c.showAdIcon() || c.showLogout() ||
               c.showSideCard());
  EXPECT_EQ(c.safeSize(), 0);
}

TEST_F(Receiver, PresentKeysOverwriteAndMissingOnesFallBackToDefaults) {
  // Both values differ from the defaults and are left out of the first record. They must come back
  // as Null and false, which shows that a record replaces the whole configuration and is not
  // merged into the old one.
  receiver->platform = Platform::Pc;
  receiver->moreGames = true;
  AskChannel();
  Send("callChannel", R"({"channelName":"oppo","showExit":true})");
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].initChannel(), Channel::oppo);
  EXPECT_EQ(int(served[0].initChannel()), 7);
  EXPECT_TRUE(served[0].showExit());
  EXPECT_FALSE(served[0].moreGames());
  EXPECT_EQ(served[0].platform(), Platform::Null);
  EXPECT_TRUE(served[0].entranceArr().empty());

  AskChannel();
  // Every field gets a value here. The channel is given as the text of its number, 26 for "other",
  // and the entrance text "True_ false " is split at the underscore into two words that are read
  // without regard to case or outer spaces.
  Send(
      "callChannel",
      R"({"channelName":"26","mail":"m@x","moreGames":true,"ysclBtn":true,"showMail":true,)"
      R"("showAdIcon":true,"showExit":false,"showLogout":true,"platform":"Pc","showSideCard":true,)"
      R"("safeSize":64,"entrance":"True_ false ","SCIauthor":"a","SCInumber":"n","AGE":16})");
  ASSERT_EQ(served.size(), 2u);
  const ChannelObj& c = served[1];
  EXPECT_EQ(c.initChannel(), Channel::other);
  EXPECT_EQ(c.mail(), "m@x");
  EXPECT_TRUE(c.moreGames() && c.ysclBtn() && c.showMail() && c.showAdIcon() && c.showLogout() &&
              c.showSideCard());
  EXPECT_FALSE(c.showExit());
  EXPECT_EQ(c.platform(), Platform::Pc);
  EXPECT_EQ(c.safeSize(), 64);
  EXPECT_EQ(c.entranceArr(), (std::vector<bool>{true, false}));
  EXPECT_EQ(c.SCIauthor(), "a");
  EXPECT_EQ(c.SCInumber(), "n");
  EXPECT_EQ(c.AGE(), 16);
}

// A bad value refuses the whole record: the receiver keeps the configuration it held (no
// half-written fields), and the answer still serves its request with that configuration.
TEST_F(Receiver, ARefusedRecordChangesNothingAndStillServesItsRequest) {
  // 300000 brackets would exhaust the stack of a parser, or of a destructor, that recurses once
  // per level. The text must still be under the receiver's size limit, since the error expected
  // for it is the one about depth.
  const std::string deep = std::string(150000, '[') + std::string(150000, ']');
  // Several rows put a valid channel name beside the bad value. A receiver that wrote fields as it
  // read them would then end up with vivo or xiaomi in place of huawei.
  struct Case {
    std::string json;
    const char* error;
  } cases[] = {
      {R"({"channelName":"vivo","moreGames":"true"})", "'moreGames' must be a boolean"},
      {R"({"channelName":"vivo","moreGames":false,"safeSize":1.5})",
       "'safeSize' must be an integer"},
      {R"({"channelName":"Oppo"})", "no Channel member"},
      {R"({"channelName":"27"})", "no Channel member"},
      {R"({"channelName":"xiaomi","platform":"Linux"})", "no Platform member"},
      {R"({"channelName":"vivo","mail":7})", "'mail' must be a string"},
      {R"({"channelName":"vivo","entrance":true})", "'entrance' must be a string"},
      {R"({"AGE":"8"})", "'AGE' must be an integer"},
      {R"([1,2])", "not a JSON object"},
      {"{\"channelName\":\"vivo\",", "not a JSON object"},
      {"{\"mail\":\"\xff\xfe\"}", "not a JSON object"},
      // Nesting deeper than any message needs is refused whole, before it is built.
      {R"({"channelName":"vivo","AGE":)" + deep + "}", "nested deeper than 16 levels"},
      {R"({"safeSize":)" + deep + "}", "nested deeper than 16 levels"},
      {R"({"channelName":"vivo","safeSize":1e400})", "a number too large for the program"},
  };
  operate->entranceArr = {true, true};
  for (auto& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 60));
    // The values are set afresh in each round and differ from the defaults, so both a partial
    // write and a fallback to defaults would fail the checks below.
    receiver->initChannel = Channel::huawei;
    receiver->moreGames = true;
    receiver->SCInumber = "old";
    receiver->safeSize = 24;
    served.clear();
    log.Clear();
    AskChannel();
    Send("callChannel", c.json);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the configuration held so far stays"));
    EXPECT_EQ(receiver->initChannel, Channel::huawei) << "nothing of the refused record is kept";
    EXPECT_TRUE(receiver->moreGames);
    EXPECT_EQ(receiver->SCInumber, "old");
    EXPECT_EQ(receiver->safeSize, 24);
    EXPECT_EQ(operate->entranceArr, (std::vector<bool>{true, true}));
    ASSERT_EQ(served.size(), 1u) << "the answer serves its request all the same";
    EXPECT_EQ(served[0].initChannel(), Channel::huawei);
    EXPECT_EQ(served[0].safeSize(), 24);
    EXPECT_EQ(served[0].entranceArr(), (std::vector<bool>{true, true}));
    // The callback must be gone from the list as well as called, or it would take the answer meant
    // for the next request.
    EXPECT_FALSE(receiver->ActionCh.Waiting());
  }
}

// Every answer serves and removes exactly one request, whatever its content: a refused
// answer never leaves its callback waiting for the next request's answer, and the lists do
// not grow however many answers are refused.
TEST_F(Receiver, OneAnswerServesOneCallbackWhateverItsContent) {
  // Collects "who:result" entries from three kinds of request in one list, so a single comparison
  // checks who was served, with what, and in which order.
  std::vector<std::string> order;
  auto askChannel = [&](const char* who) {
    ClientIdeSystem::Control("onChannelInfo", ChannelCallback([&order, who](const ChannelObj& c) {
                               order.push_back(std::string(who) + ":" + ToString(c.initChannel()));
                             }));
  };
  auto askPicture = [&](const char* who) {
    ClientIdeSystem::Control("CustomizeImg", 2, PictureCallback([&order, who](Sprite p) {
                               order.push_back(std::string(who) + ":" +
                                               (p ? std::to_string(p->width) : "none"));
                             }));
  };
  auto askAd = [&](const char* who) {
    ClientIdeSystem::Control("getAdInfo", RpkAdCallback([&order, who](const RpkADInfo& i) {
                               order.push_back(std::string(who) + ":" + i.RewardId);
                             }));
  };
  Send("callChannel", R"({"channelName":"vivo"})");  // the configuration held
  askChannel("first");
  askChannel("second");
  // This record is refused, so "first" gets the vivo configuration held before. The honor record
  // that follows then belongs to "second"; if the refused one had served nobody, "first" would
  // have received honor.
  Send("callChannel", R"({"channelName":"oppo","moreGames":"yes"})");
  Send("callChannel", R"({"channelName":"honor"})");
  askPicture("first");
  askPicture("second");
  // Without the "_Nexa_" separator the answer is refused and "first" gets no picture. The next one
  // is well formed but empty, so "second" gets the default of index 2, which is 2 pixels wide.
  Send("callImgArr", "2-Nexa-");
  Send("callImgArr", "2_Nexa_");
  askAd("first");
  askAd("second");
  // Broken JSON serves "first" with an empty record, hence the entry "first:" with nothing after
  // the colon.
  Send("callRpkAdInfo", "{");
  Send("callRpkAdInfo", R"({"RewardId":"r2"})");
  EXPECT_EQ(order, (std::vector<std::string>{"first:vivo", "second:honor", "first:none",
                                             "second:2", "first:", "second:r2"}));

  // A long run of refused answers leaves nothing behind.
  for (int i = 0; i < 200; ++i) {
    askChannel("x");
    askPicture("x");
    askAd("x");
    host::Deliver("ClientIdeMessage", "callChannel", R"({"safeSize":"40"})");
    host::Deliver("ClientIdeMessage", "callImgArr", "9_Nexa_");
    host::Deliver("ClientIdeMessage", "callRpkAdInfo", "[]");
  }
  // A single frame is run after all 600 messages, and by its end every one of them must have been
  // handled.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(receiver->ActionCh.size(), 0u);
  EXPECT_EQ(receiver->ActionIMG.size(), 0u);
  EXPECT_EQ(receiver->ActionRpkAd.size(), 0u);
  // 200 rounds of three requests give 600 calls, on top of the 6 made before the loop.
  EXPECT_EQ(order.size(), 6u + 600u);
  EXPECT_EQ(receiver->safeSize, 0) << "no refused record wrote its safe-area size";
}

// The SDK names channels and platforms by these exact texts (or by their numbers).
TEST(ChannelMembers, NamesAndNumbersAsTheSdkSendsThem) {
  // The position in the list is the member's number, so adding or moving a name changes what a
  // number sent by the SDK means.
  const char* channels[] = {
      "Null",       "vivo",         "huawei",    "huawei_o",    "huawei_blank", "test",
      "xiaomi",     "oppo",         "honor",     "honor_o",     "douyin",       "douyin_rpk",
      "vivo_rpk",   "vivo_o_rpk",   "oppo_rpk",  "oppo_o_rpk",  "xiaomi_rpk",   "xiaomi_o_rpk",
      "huawei_rpk", "huawei_o_rpk", "honor_rpk", "honor_o_rpk", "google",       "g233",
      "wx",         "ohmo",         "other"};
  const char* platforms[] = {"Android", "Ios", "WebGL", "Ohmo", "Rpk", "Ohter", "Pc", "Null"};
  // The sizes are asserted before the loops, which index these arrays up to the enum counts and
  // would otherwise read past the end.
  ASSERT_EQ(std::size(channels), size_t(kChannelCount));
  ASSERT_EQ(std::size(platforms), size_t(kPlatformCount));
  for (int i = 0; i < kChannelCount; ++i) {
    SCOPED_TRACE(channels[i]);
    EXPECT_EQ(ParseChannel(channels[i]), Channel(i));
    EXPECT_EQ(ParseChannel(std::to_string(i)), Channel(i));
    EXPECT_STREQ(ToString(Channel(i)), channels[i]);
  }
  for (int i = 0; i < kPlatformCount; ++i) {
    SCOPED_TRACE(platforms[i]);
    EXPECT_EQ(ParsePlatform(platforms[i]), Platform(i));
    EXPECT_EQ(ParsePlatform(std::to_string(i)), Platform(i));
    EXPECT_STREQ(ToString(Platform(i)), platforms[i]);
  }
  EXPECT_EQ(int(Channel::oppo), 7);
  EXPECT_EQ(int(Channel::other), 26);
  EXPECT_EQ(int(Platform::Null), 7);
  // Parsing is exact: no trimming, no change of case, no sign and no other way of writing a
  // number. 27 is one past the last channel.
  for (const char* bad : {"OPPO", "oppo ", " 7", "27", "-1", "", "7.0", "0x7"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseChannel(bad), std::nullopt);
  }
  // The accepted text is spelled "Ohter", so "Other" is refused, and 8 is one past the last
  // platform.
  for (const char* bad : {"Other", "pc", "8", "-1", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParsePlatform(bad), std::nullopt);
  }
}

// Words are split at underscores, and a word that is no boolean counts as false with one logged
// error. It keeps its place in the list, so the words after it do not move to another entrance.
TEST_F(Receiver, EntranceWordsAreBooleansOrLoggedFalse) {
  struct Case {
    const char* text;
    std::vector<bool> list;
    int errors;
  } cases[] = {
      {"true_false_yes", {true, false, false}, 1},
      {"", {}, 0},
      {" TRUE _False", {true, false}, 0},
      {"_", {false, false}, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    log.Clear();
    EXPECT_EQ(ParseEntrance(c.text), c.list);
    EXPECT_EQ(log.Count("转换为布尔值"), c.errors);
  }
  EXPECT_TRUE(log.Contains("无法将字符串 '' 转换为布尔值"));
  log.Clear();
  ParseEntrance("true_false_yes");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "无法将字符串 'yes' 转换为布尔值"));
  // Through the message, the handler keeps the list.
  Send("callChannel", R"({"entrance":"true_false_yes"})");
  EXPECT_EQ(operate->entranceArr, (std::vector<bool>{true, false, false}));
}

// Without an operate-event handler (its template missing) the record is kept but its
// entrance switches have nowhere to go; requests are still served, with no entrances.
TEST_F(Receiver, WithoutTheOperateHandlerTheRecordIsKeptWithoutEntrances) {
  // The handler has to be gone before the next message, so it is destroyed at once. The fixture's
  // operate pointer must not be used after this line.
  DestroyImmediate(&operate->entity());
  receiver->AGE = 3;
  AskChannel();
  Send("callChannel", R"({"channelName":"vivo","safeSize":20,"entrance":"true","AGE":18})");
  EXPECT_EQ(receiver->initChannel, Channel::vivo);
  EXPECT_EQ(receiver->safeSize, 20);
  EXPECT_EQ(receiver->AGE, 18);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no operate-event handler"));
  AskChannel();
  // The empty text serves the stored record again: the safe-area size of 20 was kept although the
  // entrances had nowhere to go.
  Send("callChannel", "");
  ASSERT_EQ(served.size(), 2u);
  EXPECT_EQ(served[1].safeSize(), 20);
  EXPECT_TRUE(served[1].entranceArr().empty());
}

TEST_F(Receiver, VideoAnswers) {
  std::vector<bool> answers;
  auto ask = [&] {
    ClientIdeSystem::Control("ADShowVideo", "Coins", true,
                             BoolCallback([&](bool ok) { answers.push_back(ok); }));
  };
  ask();
  // An empty success text is logged but leaves the request parked, so the failure sent next is
  // what answers it.
  Send("callMsg", "");
  EXPECT_TRUE(answers.empty()) << "an empty success text changes nothing";
  EXPECT_TRUE(log.Contains("接收成功"));
  Send("callFail", "no fill");
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_TRUE(log.Contains("err：no fill"));
  ask();
  Send("callMsg", "ok");
  // The first "ok" used up the only parked callback. The repeated success and the late failure
  // find nobody waiting and must add no further answer.
  Send("callMsg", "ok");
  Send("callFail", "late");
  EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "each callback is called once";
}

// Makes a one-colour PNG of the given size in memory, by way of a temporary file. The stream stays
// open after saving, so its position gives the length; it is then rewound and read back. Closing
// the stream closes the temporary file too.
std::string PngBytes(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
  SDL_RWops* rw = SDL_RWFromFP(tmpfile(), SDL_TRUE);
  IMG_SavePNG_RW(s, rw, 0);
  std::string out(size_t(SDL_RWtell(rw)), '\0');
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  SDL_RWread(rw, out.data(), 1, out.size());
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

TEST_F(Receiver, PictureAnswers) {
  std::vector<Sprite> got;
  auto ask = [&](int i) {
    ClientIdeSystem::Control("CustomizeImg", i,
                             PictureCallback([&](Sprite p) { got.push_back(p); }));
  };
  // A default picture by index.
  ask(2);
  Send("callImgArr", "2_Nexa_");
  ASSERT_EQ(got.size(), 1u);
  // The index in the message counts from 1 and the list from 0, so index 2 is the entry at
  // position 1.
  EXPECT_EQ(got[0], operate->defaultPictures[1]);
  EXPECT_TRUE(log.Contains("没有自定义图片使用默认参数"));

  // A decoded base64 PNG, pivot at the centre.
  ask(1);
  Send("callImgArr", "1_Nexa_" + host::EncodeBase64(PngBytes(7, 4)));
  ASSERT_EQ(got.size(), 2u);
  ASSERT_TRUE(got[1]);
  EXPECT_EQ(got[1]->width, 7);
  EXPECT_EQ(got[1]->height, 4);
  // The first byte is the red value that PngBytes painted, which shows that the channels were not
  // swapped on the way.
  EXPECT_EQ(got[1]->rgba[0], 10);
  EXPECT_FLOAT_EQ(got[1]->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(got[1]->pivot.y, 0.5f);

  // The text is split at every separator and the picture is the second piece only.
  const std::string png = host::EncodeBase64(PngBytes(7, 4));
  // In the first row the text after the second separator is ignored. In the second row the second
  // piece is empty, so the default is served even though a good picture follows in the third.
  struct Split {
    std::string text;
    int width;  // of the picture served; 0 for the default of index 2 (width 2)
  } splits[] = {
      {"1_Nexa_" + png + "_Nexa_trailing", 7},
      {"2_Nexa__Nexa_" + png, 0},
  };
  for (auto& c : splits) {
    SCOPED_TRACE(c.text.substr(0, 20));
    got.clear();
    // The request asks for index 1 while the second row answers with index 2 and gets the default
    // of index 2: the answer's own index decides which default is used.
    ask(1);
    Send("callImgArr", c.text);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0]);
    if (c.width)
      EXPECT_EQ(got[0]->width, c.width);
    else
      EXPECT_EQ(got[0], operate->defaultPictures[1]);
  }

  // Bad pictures: the callback is served with no picture and an error is logged.
  for (std::string bad : {std::string("!!!not base64"), host::EncodeBase64("plain text")}) {
    SCOPED_TRACE(bad);
    got.clear();
    log.Clear();
    ask(3);
    Send("callImgArr", "3_Nexa_" + bad);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "picture answer 3"));
  }

  // No separator, or an index outside the defaults: refused, and the request it answers
  // gets no picture rather than wait for the next answer.
  for (const char* bad : {"1", "0_Nexa_", "4_Nexa_", "x_Nexa_", "-1_Nexa_", ""}) {
    SCOPED_TRACE(bad);
    got.clear();
    log.Clear();
    ask(1);
    Send("callImgArr", bad);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "picture answer refused"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], nullptr);
    EXPECT_FALSE(receiver->ActionIMG.Waiting());
  }
}

TEST_F(Receiver, TextShortcutParameterAndPathAnswers) {
  std::vector<std::string> texts;
  ClientIdeSystem::Control("YinSiZhengCeVal",
                           TextCallback([&](const std::string& t) { texts.push_back(t); }));
  Send("callYSVal", "");
  EXPECT_EQ(texts, std::vector<std::string>{""}) << "an empty text still reaches the callback";
  EXPECT_TRUE(log.Contains("没有接收到参数"));

  std::vector<RpkADInfo> infos;
  ClientIdeSystem::Control("getAdInfo",
                           RpkAdCallback([&](const RpkADInfo& i) { infos.push_back(i); }));
  // The interval is sent as text where a number is needed, which refuses the whole record and
  // leaves the number at 0 and the texts empty.
  Send("callRpkAdInfo", R"({"bannerInterval":"30"})");
  EXPECT_TRUE(log.Contains("未获取到参数"));
  ASSERT_EQ(infos.size(), 1u) << "a refused record answers with empty parameters";
  EXPECT_EQ(infos[0].bannerInterval, 0);
  EXPECT_EQ(infos[0].RewardId, "");
  // The refused answer used up the first request, so a second one is needed before the good record
  // can be seen.
  ClientIdeSystem::Control("getAdInfo",
                           RpkAdCallback([&](const RpkADInfo& i) { infos.push_back(i); }));
  Send("callRpkAdInfo", R"({"bannerInterval":30,"RewardId":"r1","AdMask":true})");
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[1].bannerInterval, 30);
  EXPECT_EQ(infos[1].RewardId, "r1");
  EXPECT_TRUE(infos[1].AdMask);
  EXPECT_EQ(infos[1].NativeId, "");

  std::vector<std::vector<std::string>> paths;
  ClientIdeSystem::Control("onAbPath",
                           TextListCallback([&](const auto& l) { paths.push_back(l); }));
  Send("callAbPath", "a,b");
  // The expected value is one answer that holds an empty list, which is different from no answer
  // at all.
  EXPECT_EQ(paths, (std::vector<std::vector<std::string>>{{}})) << "refused: an empty list";
  ClientIdeSystem::Control("onAbPath",
                           TextListCallback([&](const auto& l) { paths.push_back(l); }));
  Send("callAbPath", R"(["a","b"])");
  EXPECT_EQ(paths, (std::vector<std::vector<std::string>>{{}, {"a", "b"}}));

  // Nobody asked for this message: it goes to the operate-event handler and not to a parked
  // callback.
  Send("callAcceptOperate", "Lucky bag rain");
  EXPECT_EQ(operate->events, std::vector<std::string>{"Lucky bag rain"});
}

TEST_F(Receiver, ViewMessagesWithoutTheirViewsOnlyLog) {
  // The receiver makes both views; taken away, the messages only log.
  for (const char* view : {"ADCanvasInfo", "ADCanvasIconInfo"}) {
    Entity* made = receiver->entity().Find(view);
    ASSERT_NE(made, nullptr) << view;
    DestroyImmediate(made);
  }
  // Bad JSON and a missing view give different log lines: the text is judged first, so the request
  // for the view appears only for a record that could be read.
  struct Case {
    const char* method;
    const char* text;
    const char* line;
  } cases[] = {
      {"callNaviteData", "not json", "原生加载失败"},
      {"callNaviteData", R"({"code":200,"adList":[{"adId":"a1","creativeType":7}]})",
       "请添加广告预制体"},
      {"hideNavite", "", "请添加广告预制体"},
      {"callIconNaviteData", "{", "原生ICON加载失败"},
      {"callIconNaviteData", R"({"code":200})", "请添加广告预制体"},
      {"hideIconNavite", "", "请添加ICON广告预制体"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.method);
    log.Clear();
    Send(c.method, c.text);
    EXPECT_TRUE(log.Contains(LogLevel::Info, c.line));
    EXPECT_EQ(log.Contains("接受到调用命令================>"),
              std::string(c.method) == "callNaviteData");
  }
}

// Outside text of any shape never crashes a message, and oversized text is refused.
TEST_F(Receiver, HugeEmptyAndBrokenTextsAreSafe) {
  const std::string methods[] = {"callMsg",
                                 "callFail",
                                 "callChannel",
                                 "callRpkAdInfo",
                                 "callImgArr",
                                 "callBool",
                                 "callYSVal",
                                 "callAbPath",
                                 "callAcceptOperate",
                                 "callNaviteData",
                                 "callIconNaviteData",
                                 "IconSetActive",
                                 "SetAutoVideoAd",
                                 "callSHowPP",
                                 "AdjustCanvasScalers",
                                 "AgentVivoAd",
                                 "abMask"};
  // One byte over the limit is the smallest text that must be refused for its size alone.
  std::string huge(ClientIdeMessage::kMaxMessageBytes + 1, '{');
  // The explicit length of 9 keeps the two zero bytes after "1_Nexa_", which a plain C string
  // would drop. The last text starts with a number too large for a 32-bit int.
  const std::string texts[] = {"", "\xff\xfe\xc3", std::string("1_Nexa_\0\0", 9), "99999999999_5"};
  for (auto& m : methods) {
    SCOPED_TRACE(m);
    for (auto& t : texts) Send(m, t);
    // Clearing the log here makes sure that the refusal found below was written for the oversized
    // text and not for one of the short ones.
    log.Clear();
    Send(m, huge);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bytes refused"));
  }
  // The receiver still works afterwards.
  bool answered = false;
  ClientIdeSystem::Control("ADShowVideo", "Coins", true,
                           BoolCallback([&](bool) { answered = true; }));
  Send("callMsg", "ok");
  EXPECT_TRUE(answered);
}

// Whether `s` is well-formed UTF-8 (lead byte, then the right number of continuations).
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A message of outside text writes a few short lines, whatever its size: the quoted part
// is cut (at a character boundary) and repeated faults are counted, not listed.
TEST_F(Receiver, LogLinesQuoteOnlyAShortPieceOfOutsideText) {
  const std::string big(100000, 'x');
  // The characters added take 3 bytes each, so after the single "a" they end at 1, 4 and so on up
  // to 118 and 121. A cut at exactly 120 bytes would leave a broken character.
  std::string chinese = "a";  // the cut at 120 bytes falls inside a character
  for (int i = 0; i < 200; ++i) chinese += "失败";
  struct Case {
    std::string entity, method, text;
    const char* line;
  } cases[] = {
      {"ClientIdeMessage", "callFail", chinese, "err：a失败"},
      {"ClientIdeMessage", "callChannel", R"({"safeSize":")" + big + R"("})",
       "'safeSize' must be an integer, got string"},
      {"ClientIdeMessage", "callChannel", R"({"channelName":")" + big + R"("})",
       "is no Channel member"},
      {"ClientIdeMessage", "callChannel", "not json " + big, "is not a JSON object"},
      {"ClientIdeMessage", "callChannel", R"({"entrance":")" + std::string(100000, '_') + R"("})",
       "99985 more words are no booleans"},
      {"ClientIdeMessage", "callAbPath", big, "not a JSON list of strings"},
      {"ClientIdeMessage", "SetAutoVideoAd", big, "no whole number of seconds"},
      {"ClientIdeMessage", "AdjustCanvasScalers", big, "is not WIDTH_HEIGHT"},
      {big, big, big, "for a missing entity"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.method.substr(0, 40) + " " + c.line);
    log.Clear();
    // The message goes straight to the host and not through Send, because the last row needs an
    // entity name that does not exist.
    host::Deliver(c.entity, c.method, c.text);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(log.Contains(c.line));
    auto lines = log.Lines();
    // The limit leaves room for the 16 single word errors of the entrance row, its summary and a
    // few general lines.
    EXPECT_LE(lines.size(), 20u);
    for (auto& l : lines) {
      EXPECT_LE(l.text.size(), 600u) << l.text.substr(0, 200);
      EXPECT_TRUE(IsUtf8(l.text)) << l.text;
    }
  }
}

// ------------------------------------------------------------------ the screen

TEST(ScreenAdaptation, MatchAndCameraSizeForTheScreen) {
  // The reference size is 16:9. A screen at least that wide gives match 1 and keeps the camera
  // size; a narrower one gives match 0 and enlarges the size by the ratio of the two aspects, so
  // the same width stays in view. For 1440x1080 that is 6 x (16/9) / (4/3) = 8. Without a recorded
  // size only the match is computed, and a screen of 0x0 must not lead to a division by zero.
  struct Case {
    int w, h, sw, sh;
    std::optional<float> recorded;
    float match;
    std::optional<float> size;
  } cases[] = {
      {1920, 1080, 2400, 1080, 5.f, 1, 5.f},                            // wider: keeps the size
      {1920, 1080, 1440, 1080, 6.f, 0, 6.f * (16.f / 9) / (4.f / 3)},   // narrower: sees more
      {1920, 1080, 1920, 1080, 5.f, 1, 5.f},                            // same aspect
      {1920, 1080, 1080, 1920, 5.f, 0, 5.f * (16.f / 9) / (9.f / 16)},  // portrait
      {1920, 1080, 1440, 1080, std::nullopt, 0, std::nullopt},          // no orthographic camera
      {1920, 1080, 0, 0, 5.f, 1, 5.f},                                  // minimised: unchanged
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh);
    ScreenAdaptation r = ComputeScreenAdaptation(c.w, c.h, c.sw, c.sh, c.recorded);
    EXPECT_EQ(r.match, c.match);
    ASSERT_EQ(r.cameraSize.has_value(), c.size.has_value());
    if (c.size) {
      EXPECT_NEAR(*r.cameraSize, *c.size, 1e-4);
    }
  }
  EXPECT_NEAR(*ComputeScreenAdaptation(1920, 1080, 1440, 1080, 1.f).cameraSize, 1.3333f, 1e-4);
}

TEST_F(Receiver, AdjustCanvasScalersAppliesToCanvasesAndTheCamera) {
  Entity* cam = engine.CreateEntity("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 6;
  auto* canvas = engine.CreateEntity("Canvas")->AddComponent<Canvas>();
  // 0.5 is neither of the two values the adaptation sets, so any change to the canvas can be seen.
  canvas->matchWidthOrHeight = 0.5f;
  // Nothing recorded yet (a new engine): the camera's own size counts, it does not collapse
  // to nothing.
  ASSERT_EQ(ClientIdeMessage::OldorthographicSize(), 0);
  Send("AdjustCanvasScalers", "1920_1080");
  EXPECT_FLOAT_EQ(camera->orthographicSize, 6);
  EXPECT_FLOAT_EQ(ClientIdeMessage::OldorthographicSize(), 6);
  Send("AdjustCanvasScalers", "2400_1080");
  EXPECT_EQ(canvas->matchWidthOrHeight, 1);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 6);
  EXPECT_TRUE(log.Contains("Canvas ReferenceResolution: (1920.0, 1080.0)"));
  // 4:3 is narrower than the 16:9 reference, so the size becomes 6 x (16/9) / (4/3) = 8.
  Send("AdjustCanvasScalers", "1440_1080");
  EXPECT_EQ(canvas->matchWidthOrHeight, 0);
  EXPECT_NEAR(camera->orthographicSize, 8, 1e-4);
  log.Clear();
  // The separator must be an underscore. A refused text leaves the camera at the 8 set before.
  Send("AdjustCanvasScalers", "1440x1080");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "is not WIDTH_HEIGHT"));
  EXPECT_NEAR(camera->orthographicSize, 8, 1e-4);
}

}  // namespace
}  // namespace km::game::testing

namespace km::game::testing {
namespace {

// After every scene load the receiver records the main camera's orthographic size and
// adapts the new scene's canvases to the screen.
TEST_F(Receiver, EverySceneLoadRecordsTheCameraAndAdaptsTheCanvases) {
  engine.SetBuildList({"Narrow", "Wide"});
  // The builder stands in for scene files: each load makes a new camera and canvas, with a
  // different camera size for each scene so that a value left over from the previous one would
  // show.
  engine.SetSceneBuilder([this](Scene& scene) {
    Entity* cam = engine.CreateEntity("Main Camera");
    cam->SetTag("MainCamera");
    auto* c = cam->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = scene.Name() == "Narrow" ? 3.f : 4.f;
    engine.CreateEntity("Canvas")->AddComponent<Canvas>()->matchWidthOrHeight = 0.5f;
    return true;
  });
  engine.Frame(1.0 / 60);  // the receiver starts and listens for scene loads
  // The screen size has to be set before the load, because the new scene is adapted to the size in
  // force at that time.
  UiSystem::Get().SetScreenSize(1440, 1080);
  ASSERT_TRUE(engine.LoadScene("Narrow"));
  engine.Frame(1.0 / 60);
  // The recorded size is the scene's own 3, taken before the adaptation enlarges the camera to 4.
  // Recording the enlarged value would make the next adaptation grow it again.
  EXPECT_FLOAT_EQ(ClientIdeMessage::OldorthographicSize(), 3.f);
  EXPECT_NEAR(Camera::Main()->orthographicSize, 4.f, 1e-4) << "3 x (16/9) / (4/3)";
  EXPECT_EQ(engine.FindObjectOfType<Canvas>()->matchWidthOrHeight, 0);
  EXPECT_EQ(receiver->lastMatch, 0);

  UiSystem::Get().SetScreenSize(2400, 1080);
  ASSERT_TRUE(engine.LoadScene("Wide"));
  engine.Frame(1.0 / 60);
  // The record must move from 3 to the new scene's 4. On this wide screen the camera then keeps
  // that size unchanged.
  EXPECT_FLOAT_EQ(ClientIdeMessage::OldorthographicSize(), 4.f);
  EXPECT_FLOAT_EQ(Camera::Main()->orthographicSize, 4.f);
  EXPECT_EQ(engine.FindObjectOfType<Canvas>()->matchWidthOrHeight, 1);
  EXPECT_EQ(ClientIdeMessage::Instance(), receiver) << "the receiver outlives the scenes";
}

}  // namespace
}  // namespace km::game::testing
