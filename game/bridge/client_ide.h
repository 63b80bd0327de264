#pragma once
// The command names of the publisher SDK, and the names of the messages it answers with.
// The native side dispatches on the exact text. This is the one table of them: the
// commands, the receiver and the desktop stand-in all name them from here.
namespace km::game {

struct ClientIde {
  // Audio form only: indexes into the audio command names.
  static constexpr int PlayMusic = 1;
  static constexpr int PlaySound = 2;
  static constexpr int SetMusic = 3;
  static constexpr int SetSound = 4;
  static constexpr int StopMusic = 5;
  static constexpr int StopSound = 6;
  static constexpr int PauseMusic = 7;
  static constexpr int PauseSound = 8;

  static constexpr const char* Img = "CustomizeImg";
  static constexpr const char* Interstitial = "ADInterstitial";
  static constexpr const char* Video = "ADShowVideo";
  static constexpr const char* NativeNt = "ADShowNativeNt";
  static constexpr const char* Native = "ADShowNative";
  static constexpr const char* iconNative = "showIconNavtive";
  static constexpr const char* ShowBanner = "showBanner";
  static constexpr const char* HideBanner = "hideBanner";
  static constexpr const char* GetADInfo = "getAdInfo";
  static constexpr const char* HideNative = "ADHideNative";
  static constexpr const char* Quit = "ADShowQuit";
  static constexpr const char* MoreExciting = "ADShowMoreExciting";
  static constexpr const char* Yscl = "YinSiZhengCe";
  static constexpr const char* YsclVal = "YinSiZhengCeVal";
  static constexpr const char* Alert = "ADShowAlert";
  static constexpr const char* Toast = "ADShowTost";
  static constexpr const char* TestNative = "TestADShowNative";
  static constexpr const char* TestInterstitial = "TestADInterstitial";
  static constexpr const char* TestVideo = "TestADShowVideo";
  static constexpr const char* Ready = "onReady";
  static constexpr const char* ChannelInfo = "onChannelInfo";
  static constexpr const char* Logout = "onLogout";
  static constexpr const char* ABPath = "onAbPath";
  static constexpr const char* ReqOperate = "onReqOperate";
  static constexpr const char* onSideBar = "onShowSideCardView";
  static constexpr const char* onInit = "onInit";
  static constexpr const char* EnterGame = "onEnterGame";
  static constexpr const char* vibShort = "onVibrateShort";
  static constexpr const char* vibLong = "onVibrateLong";
  static constexpr const char* hasShortcut = "onHasShortcutInstalled";
  static constexpr const char* installShortcut = "onInstallShortcut";
  static constexpr const char* isShortcut = "isStartupByShortcut";
};

// Indexed by the audio constants above: SetMusic and SetSound send "OpenMusic" and
// "OpenSound"; 0 is no command.
inline constexpr const char* kAudioCommandNames[9] = {"",          "PlayMusic",  "PlaySound",
                                                      "OpenMusic", "OpenSound",  "StopMusic",
                                                      "StopSound", "PauseMusic", "PauseSound"};

// The receiver's messages, as the SDK calls them (operations of ClientIdeMessage).
struct ClientIdeAnswer {
  static constexpr const char* callMsg = "callMsg";
  static constexpr const char* callFail = "callFail";
  static constexpr const char* callChannel = "callChannel";
  static constexpr const char* callRpkAdInfo = "callRpkAdInfo";
  static constexpr const char* callImgArr = "callImgArr";
  static constexpr const char* callBool = "callBool";
  static constexpr const char* callYSVal = "callYSVal";
  static constexpr const char* callAbPath = "callAbPath";
  static constexpr const char* abMask = "abMask";
  static constexpr const char* callAcceptOperate = "callAcceptOperate";
  static constexpr const char* callNaviteData = "callNaviteData";
  static constexpr const char* hideNavite = "hideNavite";
  static constexpr const char* callIconNaviteData = "callIconNaviteData";
  static constexpr const char* hideIconNavite = "hideIconNavite";
  static constexpr const char* IconSetActive = "IconSetActive";
  static constexpr const char* SetAutoVideoAd = "SetAutoVideoAd";
  static constexpr const char* callSHowPP = "callSHowPP";
  static constexpr const char* OpenPrivacyPolicy = "OpenPrivacyPolicy";
  static constexpr const char* AdjustCanvasScalers = "AdjustCanvasScalers";
  static constexpr const char* AgentVivoAd = "AgentVivoAd";
};

// The separator of a picture answer: index, separator, base64 picture.
inline constexpr const char* kPictureSeparator = "_Nexa_";

}  // namespace km::game
