/*
 * Sends advertisement, channel and device requests through ClientIdeSystem::Control, so panels
 * need not know the commands and parameters. Most methods send one command and expect nothing
 * back. The ones that need an answer hand over a callback, and the caller's functions run from
 * that callback rather than from the method's own body. The language helpers and the day
 * difference work without the SDK.
 */
#include "game/bridge/ad_show.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"
#include "game/locale/current_language.h"

namespace km::game {

namespace {
// Shared by the placements that leave Control's third argument out; AdWin and AdLost pass true and
// so call Control themselves.
void Native(const char* place) {
  ClientIdeSystem::Control(ClientIde::Native, place);
}
// Any language other than Chinese gets the English text.
bool Chinese() {
  return CurrentLanguage() == Language::Chinese;
}
}  // namespace

void AdShow::AdCom() {
  Native("101");
}
// Sends two commands in this order: placement "101" through AdCom, then TestInterstitial.
void AdShow::AdPause() {
  AdCom();
  ClientIdeSystem::Control(ClientIde::TestInterstitial, "");
}
void AdShow::AdLoad() {
  Native("102");
}
void AdShow::AdLoadEnd() {
  Native("144");
}
void AdShow::AdWin() {
  ClientIdeSystem::Control(ClientIde::Native, "103", true);
}
void AdShow::AdLost() {
  ClientIdeSystem::Control(ClientIde::Native, "104", true);
}
void AdShow::AdLevelChoose() {
  Native("105");
}
void AdShow::AdHome() {
  Native("106");
}
void AdShow::AdOther() {
  Native("107");
}
void AdShow::AdInGame() {
  Native("108");
}
void AdShow::AdInGamePause() {
  Native("109");
}
void AdShow::AdStartToGame() {
  Native("110");
}
void AdShow::AdQuit() {
  ClientIdeSystem::Control(ClientIde::Quit, "");
}
void AdShow::AdLogout() {
  ClientIdeSystem::Control(ClientIde::Logout, "");
}
void AdShow::AdYscl() {
  ClientIdeSystem::Control(ClientIde::Yscl, "");
}
void AdShow::AdMore() {
  ClientIdeSystem::Control(ClientIde::MoreExciting, "");
}
// The language is chosen at the moment of the call, so one finished text is sent.
void AdShow::AdAlert(const std::string& ch, const std::string& en) {
  ClientIdeSystem::Control(ClientIde::Alert, AdFanYi(ch, en));
}
void AdShow::AdSideBar() {
  ClientIdeSystem::Control(ClientIde::onSideBar, "");
}
void AdShow::AdVibLong() {
  ClientIdeSystem::Control(ClientIde::vibLong, "");
}
void AdShow::AdVibShort() {
  ClientIdeSystem::Control(ClientIde::vibShort, "");
}

// Both functions are moved into the callback, so it does not depend on this call's parameters
// still existing. Either may be empty; the matching answer then does nothing.
void AdShow::AdQuitFrom(std::function<void()> action, std::function<void()> exitAction) {
  ClientIdeSystem::Control(
      ClientIde::ChannelInfo,
      ChannelCallback(
          [action = std::move(action), exitAction = std::move(exitAction)](const ChannelObj& ch) {
            if (ch.showExit()) {
              if (action) action();
            } else if (exitAction) {
              exitAction();
            }
          }));
}

// The comparison is exact: oppo_rpk and oppo_o_rpk do not run the action. The channel is logged
// whichever it is.
void AdShow::AdIsOppo(std::function<void()> action) {
  ClientIdeSystem::Control(ClientIde::ChannelInfo,
                           ChannelCallback([action = std::move(action)](const ChannelObj& ch) {
                             Log::Info(std::string("渠道: ") + ToString(ch.initChannel()));
                             if (ch.initChannel() == Channel::oppo && action) action();
                           }));
}

// The caller's function runs before the log line. Either one may be empty, as when AdShowDesktop
// passes nullptr for `isfalse`.
void AdShow::AdDesktop(std::function<void()> istrue, std::function<void()> isfalse) {
  ClientIdeSystem::Control(
      ClientIde::installShortcut, "",
      BoolCallback([istrue = std::move(istrue), isfalse = std::move(isfalse)](bool ok) {
        if (ok) {
          if (istrue) istrue();
          Log::Info("创建桌面图标成功!");
        } else {
          if (isfalse) isfalse();
          Log::Info("创建桌面图标失败!");
        }
      }));
}

std::string AdShow::AdFanYi(const std::string& ch, const std::string& en) {
  return Chinese() ? ch : en;
}

// Picks a whole list, not single entries; the lengths are not compared, so callers that index the
// result need both lists to match.
std::vector<std::string> AdShow::AdFanYiStrs(const std::vector<std::string>& ch,
                                             const std::vector<std::string>& en) {
  return Chinese() ? ch : en;
}

// Counts end minus start: from the 3rd to the 5th of a month gives 2, and swapping the arguments
// gives -2.
int AdShow::AdDayDiff(const DateTime& dateStart, const DateTime& dateEnd) {
  int days = int(dateEnd.DayNumber() - dateStart.DayNumber());
  Log::Info(fmt::format("{}-{}={}", dateEnd.Format(), dateStart.Format(), days));
  return days;
}

}  // namespace km::game
