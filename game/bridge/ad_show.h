#pragma once
// The advertisement placements the panels call, each a fixed command and parameter, and a
// few helpers around the channel configuration, the shortcut and the two languages.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/clock.h"

namespace km::game {

class AdShow {
 public:
  static void AdCom();
  static void AdPause();
  static void AdLoad();
  static void AdLoadEnd();
  static void AdWin();
  static void AdLost();
  static void AdLevelChoose();
  static void AdHome();
  static void AdOther();
  static void AdInGame();
  static void AdInGamePause();
  static void AdStartToGame();
  static void AdQuit();
  static void AdLogout();
  static void AdYscl();
  static void AdMore();
  static void AdAlert(const std::string& ch, const std::string& en);
  static void AdSideBar();
  static void AdVibLong();
  static void AdVibShort();
  // Asks for the channel configuration; `showExit` true runs action, false exitAction.
  static void AdQuitFrom(std::function<void()> action, std::function<void()> exitAction);
  // Asks for the channel configuration; runs action only on the oppo channel.
  static void AdIsOppo(std::function<void()> action);
  // Installs the home-screen shortcut; the answer runs istrue or isfalse.
  static void AdDesktop(std::function<void()> istrue, std::function<void()> isfalse);
  static std::string AdFanYi(const std::string& ch, const std::string& en);
  static std::vector<std::string> AdFanYiStrs(const std::vector<std::string>& ch,
                                              const std::vector<std::string>& en);
  // Whole calendar days from the date of dateStart to the date of dateEnd.
  static int AdDayDiff(const DateTime& dateStart, const DateTime& dateEnd);
};

}  // namespace km::game
