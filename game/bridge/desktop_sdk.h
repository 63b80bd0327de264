#pragma once
// The desktop stand-in of the publisher SDK, the engine's native-side backend on a
// computer. It answers the game's commands the way the SDK on a phone does, through the
// host's Deliver to the receiver entity, after a short delay: rewarded videos, the channel
// configuration, pictures, shortcuts, the policy text and operate events. Alerts become
// toasts, vibration a short shake of the 3D view, quit ends the run. Rewarded videos follow
// a policy: succeed, fail, or hold until answered (in a window the held video is the watch /
// skip dialog of SdkOverlay, a UI layer like any other).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/host/activity.h"

namespace km::game {

enum class VideoPolicy { Succeed, Fail, Hold };
const char* ToString(VideoPolicy p);
std::optional<VideoPolicy> ParseVideoPolicy(const std::string& text);

struct DesktopSdkSettings {
  std::string receiver = "ClientIdeMessage";  // the entity the answers go to
  double answerDelay = 0.3;                   // real seconds before an answer arrives
  VideoPolicy videoPolicy = VideoPolicy::Succeed;
  std::string channelJson;        // "callChannel" text; empty: DefaultChannelJson
  std::string pictureFile;        // "CustomizeImg" answer; empty: no picture
  std::string policyText;         // "callYSVal" text
  double operateProbability = 0;  // chance that "onReqOperate" gets an event
  std::string operateEvent = "Lucky bag rain";
  bool shortcutInstalled = false;
  double toastSeconds = 2.5;
  // Native ads: the sample forms (desktop_native_ads.h) the stand-in answers the native
  // placements ("ADShowNative") and the icon request ("showIconNavtive") with, each kind in
  // turn through its forms of the list. Empty: placements are only noted.
  std::vector<std::string> nativeAdForms;
  // When >= 0, "onReady" is answered with "SetAutoVideoAd" of these seconds (the automatic
  // video button appears).
  int autoVideoSeconds = -1;
  double shakeSeconds = 0.3;
};

// Every switch on, channel "test", platform "Pc", no safe-area inset.
std::string DefaultChannelJson();

struct Toast {
  std::string text;
  double until = 0;  // unscaled engine time when it goes
};

// The rewarded video waiting for an answer (the overlay in a window).
struct HeldVideo {
  std::string command;
  std::string reason;
};

class DesktopSdk : public host::ActivityBackend {
 public:
  explicit DesktopSdk(DesktopSdkSettings settings = {});
  // Makes one, installs it as the engine's native-side backend and returns it.
  static std::shared_ptr<DesktopSdk> Install(Engine& engine, DesktopSdkSettings settings = {});
  // The stand-in of the engine, if it has one.
  static DesktopSdk* Of(Engine& engine);

  void Call(const std::string& method, const std::string& text) override;
  void Update(Engine& engine) override;

  DesktopSdkSettings& settings() { return settings_; }
  void SetVideoPolicy(VideoPolicy p) { settings_.videoPolicy = p; }

  // Held videos, oldest first. Answering takes the oldest: watched gives "callMsg",
  // skipped "callFail". False when none is held.
  const std::vector<HeldVideo>& HeldVideos() const { return held_; }
  const HeldVideo* VideoOverlay() const { return held_.empty() ? nullptr : &held_.front(); }
  bool AnswerHeldVideo(bool watched);

  const std::vector<Toast>& Toasts() const { return toasts_; }
  bool Shaking() const { return shakeUntil_ > now_; }
  bool ShortcutInstalled() const { return settings_.shortcutInstalled; }

 private:
  struct Pending {
    double due;
    std::string method;
    std::string text;
  };
  void Answer(std::string method, std::string text);
  void AnswerVideo(const std::string& reason, bool success);
  std::string PictureAnswer(const std::string& index);
  // The next sample of the list for the full view or the icon view; false when it has none.
  bool AnswerNativeAd(bool iconView);
  size_t nextNativeAd_[2] = {0, 0};

  DesktopSdkSettings settings_;
  std::vector<Pending> pending_;
  std::vector<HeldVideo> held_;
  std::vector<Toast> toasts_;
  Engine* engine_ = nullptr;
  Random random_{0xADu};
  double now_ = 0;
  double shakeUntil_ = -1;
};

}  // namespace km::game
