/*
 * Drives the outgoing half of the bridge: commands issued through ClientIdeSystem::Control, or
 * through the AdShow helpers, are read back from the host's record and compared as name and text.
 * Callbacks that wait for an answer sit in the receiver, either in a single slot or in a list,
 * until Send plays the SDK's reply and a frame hands it over. A request must therefore come before
 * its answer, and lists are answered oldest first. The record and the log accumulate, so table
 * tests clear them between rows. The last test checks the calendar day count alone and needs no
 * engine.
 */
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide.h"
#include "game/ui/language_manager.h"
#include "tests/game/bridge/bridge_fixture.h"

namespace km::game::testing {
namespace {

using Cmd = std::pair<std::string, std::string>;
// Keeps only name and text, in sending order, so one comparison of whole lists also catches an
// extra, missing or reordered command.
std::vector<Cmd> Pairs(const std::vector<host::SentCommand>& s) {
  std::vector<Cmd> out;
  for (auto& c : s) out.push_back({c.method, c.text});
  return out;
}

// Adds nothing to the fixture but its own suite name; gtest builds a new object for each test, so
// no parked callback carries over from one test to the next.
class CommandChannel : public BridgeTest {};

// Each row uses a different callback type, and that type decides both the log line and the place
// in the receiver where the callback waits. The callbacks are empty because only the parking is
// checked here; no answer is sent.
TEST_F(CommandChannel, EachFamilyLogsItsLineParksItsCallbackAndSends) {
  struct Case {
    const char* what;
    std::function<void()> send;
    std::string line;
    Cmd sent;
    // Looks at the receiver right after the send. The size() == 1 checks hold because no two rows
    // share a list and nothing is answered between rows; a second row on the same list would find
    // 2.
    std::function<bool(ClientIdeMessage&)> parked;
  } cases[] = {
      {"video",
       [] { ClientIdeSystem::Control("ADShowVideo", "Coins", BoolCallback([](bool) {})); },
       "<color=#005aff> ============== Cell: ADShowVideo , parame: Coins ============ </color>",
       {"ADShowVideo", "Coins"},
       [](ClientIdeMessage& r) { return r.Action.Waiting(); }},
      {"shortcut",
       [] { ClientIdeSystem::Control("onInstallShortcut", BoolCallback([](bool) {})); },
       "<color=#fbff00> ============== Cell: onInstallShortcut , parame:  ============ </color>",
       {"onInstallShortcut", ""},
       [](ClientIdeMessage& r) { return r.ActionBool.size() == 1; }},
      {"picture",
       [] { ClientIdeSystem::Control("CustomizeImg", 3, PictureCallback([](Sprite) {})); },
       "<color=#fbff11> ============== Cell: CustomizeImg , parame: 3 ============ </color>",
       {"CustomizeImg", "3"},
       [](ClientIdeMessage& r) { return r.ActionIMG.size() == 1; }},
      {"channel",
       [] { ClientIdeSystem::Control("onChannelInfo", ChannelCallback([](const ChannelObj&) {})); },
       "<color=#fbff00> ============== Cell: onChannelInfo , parame:  ============ </color>",
       {"onChannelInfo", ""},
       [](ClientIdeMessage& r) { return r.ActionCh.size() == 1; }},
      {"asset paths",
       [] { ClientIdeSystem::Control("onAbPath", TextListCallback([](const auto&) {})); },
       "<color=#fbff00> ============== Cell: onAbPath , parame:  ============ </color>",
       {"onAbPath", ""},
       [](ClientIdeMessage& r) { return r.ActionAb.Waiting(); }},
      {"ad parameters",
       [] { ClientIdeSystem::Control("getAdInfo", RpkAdCallback([](const RpkADInfo&) {})); },
       "<color=#fbff00> ============== Cell: 请求AD参数 ============ </color>",
       {"getAdInfo", ""},
       [](ClientIdeMessage& r) { return r.ActionRpkAd.size() == 1; }},
      {"policy text",
       [] { ClientIdeSystem::Control("YinSiZhengCeVal", TextCallback([](const std::string&) {})); },
       "<color=#fbff00> ============== Cell: YinSiZhengCeVal , parame: 隐私政策内容 ============ "
       "</color>",
       {"YinSiZhengCeVal", ""},
       [](ClientIdeMessage& r) { return r.ActionString.Waiting(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    host::HostBridge::Of(engine).ClearSent();
    // Makes the line found below come from this row's send and not from an earlier one.
    log.Clear();
    c.send();
    EXPECT_TRUE(log.Contains(LogLevel::Info, c.line));
    EXPECT_EQ(Pairs(Sent()), std::vector<Cmd>{c.sent});
    EXPECT_TRUE(c.parked(*receiver));
  }
}

// The test flag becomes a "Test" prefix on the name, and an index becomes decimal text. The audio
// form joins its arguments with underscores: "hit", true, 1.5 and 0.25 give "hit_true_1.5_0.25".
// Arguments left out are sent as an empty name, true, 0 and 0, so PauseSound alone sends
// "_true_0_0".
TEST_F(CommandChannel, ControlOverloadsFormNameAndParameter) {
  struct Case {
    const char* what;
    std::function<void()> send;
    Cmd sent;
  } cases[] = {
      {"name only", [] { ClientIdeSystem::Control("onEnterGame"); }, {"onEnterGame", ""}},
      {"test flag on",
       [] { ClientIdeSystem::Control("ADShowNative", "103", true); },
       {"TestADShowNative", "103"}},
      {"test flag off",
       [] { ClientIdeSystem::Control("ADShowNative", "103", false); },
       {"ADShowNative", "103"}},
      {"name and test",
       [] { ClientIdeSystem::Control("ADInterstitial", true); },
       {"TestADInterstitial", ""}},
      {"index", [] { ClientIdeSystem::Control("onReqOperate", 4); }, {"onReqOperate", "4"}},
      {"audio, res and loop",
       [] { ClientIdeSystem::Control(ClientIde::SetMusic, "bgm", false); },
       {"OpenMusic", "bgm_false_0_0"}},
      {"audio, full",
       [] { ClientIdeSystem::Control(ClientIde::PlaySound, "hit", true, 1.5f, 0.25f); },
       {"PlaySound", "hit_true_1.5_0.25"}},
      {"audio, res",
       [] { ClientIdeSystem::Control(ClientIde::PlayMusic, "bgm"); },
       {"PlayMusic", "bgm_true_0_0"}},
      {"audio, flag",
       [] { ClientIdeSystem::Control(ClientIde::SetSound, false); },
       {"OpenSound", "_false_0_0"}},
      {"audio, name",
       [] { ClientIdeSystem::Control(ClientIde::PauseSound); },
       {"PauseSound", "_true_0_0"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The comparison below expects exactly one command, so the earlier rows' commands must be
    // gone.
    host::HostBridge::Of(engine).ClearSent();
    c.send();
    EXPECT_EQ(Pairs(Sent()), std::vector<Cmd>{c.sent});
  }
  // The audio form writes no log line, and 0 or an unknown index sends nothing.
  host::HostBridge::Of(engine).ClearSent();
  // Without this, the check for no "Cell:" line would also see what the rows above logged.
  log.Clear();
  ClientIdeSystem::Control(0, "bgm");
  ClientIdeSystem::Control(9, "bgm");
  EXPECT_TRUE(Sent().empty());
  // The error names the index that was refused, which tells an unknown index apart from a command
  // that was merely not sent.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "audio command 9"));
  EXPECT_FALSE(log.Contains("Cell:"));
}

// The prefix changes only the name sent: the callback still waits in the video slot, and the
// ordinary callMsg answers it.
TEST_F(CommandChannel, TheTestPrefixParksTheVideoCallback) {
  int answered = 0;
  ClientIdeSystem::Control("ADShowVideo", "Coins", true, BoolCallback([&](bool ok) {
                             EXPECT_TRUE(ok);
                             ++answered;
                           }));
  EXPECT_EQ(Pairs(Sent()), (std::vector<Cmd>{{"TestADShowVideo", "Coins"}}));
  // Send runs a frame before it returns, so the callback has already run when the count is
  // checked, while the local it captured by reference is still alive.
  Send("callMsg", "ok");
  EXPECT_EQ(answered, 1);
}

// The video slot holds one callback. The second request overwrites the first, whose callback is
// dropped without being called, not even with false.
TEST_F(CommandChannel, ANewerVideoRequestReplacesTheParkedOne) {
  std::vector<std::string> calls;
  ClientIdeSystem::Control("ADShowVideo", "Coins", true, BoolCallback([&](bool ok) {
                             // to_string turns the bool into an int, so true is recorded as "1"
                             // and false as "0".
                             calls.push_back("first " + std::to_string(ok));
                           }));
  ClientIdeSystem::Control("ADShowVideo", "Brawns", true, BoolCallback([&](bool ok) {
                             calls.push_back("second " + std::to_string(ok));
                           }));
  Send("callMsg", "done");
  // The first message emptied the slot, so this repeat finds no one waiting and adds no second
  // entry.
  Send("callMsg", "done");
  EXPECT_EQ(calls, std::vector<std::string>{"second 1"});
  // A plain video command with no callback empties the slot.
  ClientIdeSystem::Control("ADShowVideo", "Coins", true,
                           BoolCallback([&](bool) { calls.push_back("third"); }));
  // Had the third callback stayed parked, the callFail below would run it and the list would grow
  // to 2.
  ClientIdeSystem::Control("ADShowVideo");
  Send("callFail", "no fill");
  EXPECT_EQ(calls.size(), 1u);
}

// Unlike the video slot, channel requests queue up: three requests need three messages, and each
// callback sees the fields as they stand after its own message.
TEST_F(CommandChannel, ChannelRequestsAreServedInRequestOrder) {
  std::vector<std::string> order;
  for (const char* who : {"menu", "settings", "exit"})
    ClientIdeSystem::Control("onChannelInfo", ChannelCallback([&order, who](const ChannelObj& c) {
                               // The name is captured by value because the callback runs long
                               // after the loop variable has gone; the list is captured by
                               // reference because it outlives the callbacks.
                               order.push_back(std::string(who) + ":" + ToString(c.initChannel()));
                             }));
  Send("callChannel", R"({"channelName":"vivo"})");
  EXPECT_EQ(order, std::vector<std::string>{"menu:vivo"}) << "one message serves one request";
  Send("callChannel", R"({"channelName":"oppo"})");
  // An empty message still serves the next request but leaves the fields alone, so "exit" gets the
  // oppo set by the message before.
  Send("callChannel", "");
  EXPECT_EQ(order, (std::vector<std::string>{"menu:vivo", "settings:oppo", "exit:oppo"}));
  Send("callChannel", R"({"channelName":"honor"})");
  EXPECT_EQ(order.size(), 3u);
  EXPECT_EQ(receiver->initChannel, Channel::honor) << "the fields update with no one waiting";
}

// The overload with a parameter and the one without park in the same list, so two requests make a
// size of 2 and leave the video slot empty.
TEST_F(CommandChannel, ShortcutAnswersGoToTheBoolListWhicheverOverload) {
  std::vector<bool> answers;
  ClientIdeSystem::Control("onInstallShortcut",
                           BoolCallback([&](bool b) { answers.push_back(b); }));
  // This callback stores the opposite of its answer, so the expected second true means that it
  // received false.
  ClientIdeSystem::Control("onHasShortcutInstalled", "",
                           BoolCallback([&](bool b) { answers.push_back(!b); }));
  EXPECT_EQ(receiver->ActionBool.size(), 2u);
  EXPECT_FALSE(receiver->Action.Waiting());
  Send("callBool", "true");
  // Text other than "true" is taken as false here: "yes" reaches the second callback as false,
  // which it stores as true.
  Send("callBool", "yes");
  Send("callBool", "true");  // nobody waits: ignored
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}

// A bool answer goes to the shortcut list only for the three shortcut names; any other
// name, or a shortcut name in its test form, takes the plain family (the video slot or
// nothing).
TEST_F(CommandChannel, BoolAnswersAreRoutedByTheCommandName) {
  struct Case {
    // The callback is passed in by the loop, so a row fixes only the overload and the name under
    // test.
    std::function<void(BoolCallback)> send;
    Cmd sent;
    const char* colour;
    // Both are false for a name whose callback is not kept at all: the command is still sent and
    // logged, but no answer will reach the callback.
    bool inBoolList, inVideoSlot;
  } cases[] = {
      {[](BoolCallback cb) { ClientIdeSystem::Control("onHasShortcutInstalled", std::move(cb)); },
       {"onHasShortcutInstalled", ""},
       "#fbff00",
       true,
       false},
      {[](BoolCallback cb) { ClientIdeSystem::Control("onInstallShortcut", "", std::move(cb)); },
       {"onInstallShortcut", ""},
       "#fbff00",
       true,
       false},
      {[](BoolCallback cb) { ClientIdeSystem::Control("isStartupByShortcut", "x", std::move(cb)); },
       {"isStartupByShortcut", "x"},
       "#fbff00",
       true,
       false},
      {[](BoolCallback cb) { ClientIdeSystem::Control("ADShowVideo", "Coins", std::move(cb)); },
       {"ADShowVideo", "Coins"},
       "#005aff",
       false,
       true},
      {[](BoolCallback cb) { ClientIdeSystem::Control("onEnterGame", std::move(cb)); },
       {"onEnterGame", ""},
       "#005aff",
       false,
       false},
      {[](BoolCallback cb) {
         // The prefix is applied before the routing, so "TestonInstallShortcut" no longer matches
         // a shortcut name and the callback is not parked.
         ClientIdeSystem::Control("onInstallShortcut", "", true, std::move(cb));
       },
       {"TestonInstallShortcut", ""},
       "#005aff",
       false,
       false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sent.first);
    host::HostBridge::Of(engine).ClearSent();
    // Whatever the case before left waiting is answered first.
    while (receiver->ActionBool.Waiting()) Send("callBool", "false");
    // The ADShowVideo row leaves its callback in the slot, and the onEnterGame row after it
    // expects the slot empty.
    if (receiver->Action.Waiting()) Send("callFail", "");
    // Comes after the answers above, so that only the lines of this row's send are searched.
    log.Clear();
    c.send([](bool) {});
    EXPECT_EQ(Pairs(Sent()), std::vector<Cmd>{c.sent});
    EXPECT_TRUE(log.Contains(std::string("<color=") + c.colour +
                             "> ============== Cell: " + c.sent.first +
                             " , parame: " + c.sent.second + " ============ </color>"));
    // The list was drained before the send, so its size shows what this row alone added.
    EXPECT_EQ(receiver->ActionBool.size(), c.inBoolList ? 1u : 0u);
    EXPECT_EQ(receiver->Action.Waiting(), c.inVideoSlot);
  }
}

// Uses a plain TEST because the fixture's SetUp would create a receiver. Requests with a callback
// to park are dropped with a "no receiver" line, one for each of the two, while a command that
// parks nothing still goes out.
TEST(CommandChannelNoReceiver, ARequestThatNeedsTheReceiverIsNotSent) {
  Engine engine;
  LogCapture log;
  ClientIdeSystem::Control("onChannelInfo", ChannelCallback([](const ChannelObj&) {}));
  ClientIdeSystem::Control("TestADShowVideo", "Coins", BoolCallback([](bool) {}));
  ClientIdeSystem::Control("ADShowNative", "101");
  auto& sent = host::HostBridge::Of(engine).Sent();
  // An assertion that stops the test, since the next line reads sent[0] and an empty record would
  // be read out of range.
  ASSERT_EQ(sent.size(), 1u) << "only the placement, which parks nothing";
  EXPECT_EQ(sent[0].method, "ADShowNative");
  EXPECT_EQ(log.Count("no receiver"), 2);
}

// ------------------------------------------------------------------ placements and helpers

TEST_F(CommandChannel, PlacementsSendTheirFixedCommands) {
  // A placement with two commands lists them in the order they must go out: AdPause sends the
  // native ad first and then the interstitial.
  struct Case {
    void (*place)();
    std::vector<Cmd> sent;
  } cases[] = {
      {AdShow::AdCom, {{"ADShowNative", "101"}}},
      {AdShow::AdPause, {{"ADShowNative", "101"}, {"TestADInterstitial", ""}}},
      {AdShow::AdLoad, {{"ADShowNative", "102"}}},
      {AdShow::AdLoadEnd, {{"ADShowNative", "144"}}},
      {AdShow::AdWin, {{"TestADShowNative", "103"}}},
      {AdShow::AdLost, {{"TestADShowNative", "104"}}},
      {AdShow::AdLevelChoose, {{"ADShowNative", "105"}}},
      {AdShow::AdHome, {{"ADShowNative", "106"}}},
      {AdShow::AdOther, {{"ADShowNative", "107"}}},
      {AdShow::AdInGame, {{"ADShowNative", "108"}}},
      {AdShow::AdInGamePause, {{"ADShowNative", "109"}}},
      {AdShow::AdStartToGame, {{"ADShowNative", "110"}}},
      {AdShow::AdQuit, {{"ADShowQuit", ""}}},
      {AdShow::AdLogout, {{"onLogout", ""}}},
      {AdShow::AdYscl, {{"YinSiZhengCe", ""}}},
      {AdShow::AdMore, {{"ADShowMoreExciting", ""}}},
      {AdShow::AdSideBar, {{"onShowSideCardView", ""}}},
      {AdShow::AdVibLong, {{"onVibrateLong", ""}}},
      {AdShow::AdVibShort, {{"onVibrateShort", ""}}},
  };
  for (auto& c : cases) {
    // Labels the row by its last command, because AdCom and AdPause begin with the same one and
    // would otherwise look alike in a failure.
    SCOPED_TRACE(c.sent.back().first + " " + c.sent.back().second);
    host::HostBridge::Of(engine).ClearSent();
    c.place();
    EXPECT_EQ(Pairs(Sent()), c.sent);
  }
}

// The helpers take the Chinese text first and the English second, and choose when called, so the
// host receives a single finished text.
TEST_F(CommandChannel, TextsFollowTheCurrentLanguage) {
  for (Language lang : {Language::English, Language::Chinese}) {
    // The language is static state shared by all callers, so it must be set before the helpers run
    // in each pass.
    LanguageManager::mLanguage = lang;
    bool zh = lang == Language::Chinese;
    host::HostBridge::Of(engine).ClearSent();
    AdShow::AdAlert("领取成功", "Received");
    EXPECT_EQ(Pairs(Sent()), (std::vector<Cmd>{{"ADShowAlert", zh ? "领取成功" : "Received"}}));
    EXPECT_EQ(AdShow::AdFanYi("金币", "Coins"), zh ? "金币" : "Coins");
    EXPECT_EQ(
        AdShow::AdFanYiStrs({"一", "二"}, {"one", "two"}),
        zh ? (std::vector<std::string>{"一", "二"}) : (std::vector<std::string>{"one", "two"}));
  }
}

// Each helper sends its own onChannelInfo request and decides only when its answer comes. The four
// answers are used in order: showExit true runs the action, false runs the exit, oppo runs the
// third callback, and vivo runs nothing, which leaves three entries.
TEST_F(CommandChannel, QuitFromAndIsOppoWaitForTheChannel) {
  std::vector<std::string> ran;
  AdShow::AdQuitFrom([&] { ran.push_back("action"); }, [&] { ran.push_back("exit"); });
  AdShow::AdQuitFrom([&] { ran.push_back("action"); }, [&] { ran.push_back("exit"); });
  AdShow::AdIsOppo([&] { ran.push_back("oppo"); });
  AdShow::AdIsOppo([&] { ran.push_back("oppo"); });
  // Four equal commands: the helpers do not share a request that is already waiting.
  EXPECT_EQ(Pairs(Sent()), std::vector<Cmd>(4, {"onChannelInfo", ""}));
  EXPECT_TRUE(ran.empty());
  Send("callChannel", R"({"showExit":true})");
  Send("callChannel", R"({"showExit":false})");
  Send("callChannel", R"({"channelName":"oppo"})");
  Send("callChannel", R"({"channelName":"vivo"})");
  EXPECT_EQ(ran, (std::vector<std::string>{"action", "exit", "oppo"}));
  EXPECT_TRUE(log.Contains("渠道: oppo"));
}

// Both requests wait in the bool list, so the first answer belongs to the first call: true runs
// its first branch and logs success, false runs the second call's other branch and logs failure.
TEST_F(CommandChannel, DesktopShortcutRunsTheBranchOfTheAnswer) {
  std::vector<std::string> ran;
  AdShow::AdDesktop([&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); });
  AdShow::AdDesktop([&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); });
  EXPECT_EQ(Pairs(Sent()), std::vector<Cmd>(2, {"onInstallShortcut", ""}));
  Send("callBool", "true");
  Send("callBool", "false");
  EXPECT_EQ(ran, (std::vector<std::string>{"yes", "no"}));
  EXPECT_TRUE(log.Contains("创建桌面图标成功!"));
  EXPECT_TRUE(log.Contains("创建桌面图标失败!"));
}

// The result is end minus start in whole dates: two seconds across midnight count as 1, nearly 24
// hours within one date as 0, and an end twelve hours earlier on the previous date as -1. From 27
// February 2026 to 1 March is 2, as is 28 February to 1 March in 2024, which has a 29th.
TEST(AdShowDays, CountsCalendarDaysWithTimesOfDayDropped) {
  LogCapture log;
  struct Case {
    const char* start;
    const char* end;
    int days;
  } cases[] = {
      {"2026/12/23 23:59:59", "2026/12/24 00:00:01", 1},
      {"2026/12/23 00:00:00", "2026/12/23 23:59:59", 0},
      {"2026/12/24 08:00:00", "2026/12/23 20:00:00", -1},
      {"2026/02/27 12:00:00", "2026/03/01 01:00:00", 2},
      {"2024/02/28 12:00:00", "2024/03/01 01:00:00", 2},  // leap year
      {"2026/12/31 22:00:00", "2027/01/01 02:00:00", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
    auto s = DateTime::Parse(c.start), e = DateTime::Parse(c.end);
    // Both dates must have parsed before they are dereferenced below; a bad one ends the test
    // here.
    ASSERT_TRUE(s && e);
    EXPECT_EQ(AdShow::AdDayDiff(*s, *e), c.days);
    // The line puts the end date before the start date. The log is not cleared between rows, but
    // the dates differ in each, so an earlier line cannot match.
    EXPECT_TRUE(log.Contains(e->Format() + "-" + s->Format() + "=" + std::to_string(c.days)));
  }
}

}  // namespace
}  // namespace km::game::testing
