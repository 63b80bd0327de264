/*
 * Plays the SDK's side of the conversation: Call recognises a command by name, and a command that
 * has an answer puts it in pending_ with a due time. Update hands due answers to the bridge, so a
 * reply does not arrive inside the Call that asked for it. Under the hold policy, videos wait in
 * held_ until AnswerHeldVideo releases them into the same queue. Answers, toasts and shaking share
 * the clock now_, which moves only in Update.
 */
#include "game/bridge/desktop_sdk.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"
#include "engine/host/log_text.h"
#include "engine/host/picture.h"
#include "engine/render/renderer.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/desktop_native_ads.h"

namespace km::game {

namespace {
std::string Clip(const std::string& s) {
  return host::ClipForLog(s);
}

bool Is(const std::string& m, const char* name) {
  return m == name;
}

bool IsVideo(const std::string& m) {
  return Is(m, ClientIde::Video) || Is(m, ClientIde::TestVideo);
}

// Call asks this after its answering branches, so a native placement gets here when no sample was
// queued for it.
bool IsPlacement(const std::string& m) {
  using C = ClientIde;
  for (const char* name : {C::Native, C::TestNative, C::Interstitial, C::TestInterstitial,
                           C::NativeNt, C::iconNative, C::ShowBanner, C::HideBanner,
                           C::HideNative})
    if (Is(m, name)) return true;
  return false;
}

// Compares entries 1 to 8 of the table and leaves out index 0.
bool IsAudio(const std::string& m) {
  for (int i = 1; i <= 8; ++i)
    if (Is(m, kAudioCommandNames[i])) return true;
  return false;
}
}  // namespace

const char* ToString(VideoPolicy p) {
  switch (p) {
    case VideoPolicy::Succeed:
      return "succeed";
    case VideoPolicy::Fail:
      return "fail";
    case VideoPolicy::Hold:
      return "hold";
  }
  return "?";
}

// The inverse of ToString. The match is exact, so "Hold" with a capital gives nothing.
std::optional<VideoPolicy> ParseVideoPolicy(const std::string& text) {
  if (text == "succeed") return VideoPolicy::Succeed;
  if (text == "fail") return VideoPolicy::Fail;
  if (text == "hold") return VideoPolicy::Hold;
  return std::nullopt;
}

// "AGE" is the rating's number (1 to 4: 8+, 12+, 16+, 18+), not the age in years.
std::string DefaultChannelJson() {
  return R"({"channelName":"test","mail":"support@kestrel-moto.example","moreGames":true,)"
         R"("ysclBtn":true,"showMail":true,"showAdIcon":true,"showExit":true,)"
         R"("showLogout":true,"platform":"Pc","showSideCard":true,"safeSize":0,)"
         R"("entrance":"true_true","SCIauthor":"Kestrel Moto","SCInumber":"DESKTOP-0000",)"
         R"("AGE":1})";
}

DesktopSdk::DesktopSdk(DesktopSdkSettings settings) : settings_(std::move(settings)) {}

std::shared_ptr<DesktopSdk> DesktopSdk::Install(Engine& engine, DesktopSdkSettings settings) {
  auto sdk = std::make_shared<DesktopSdk>(std::move(settings));
  sdk->engine_ = &engine;
  host::HostBridge::Of(engine).SetBackend(sdk);
  return sdk;
}

// Gives null without a bridge, and also when the backend is of another type, so callers have to
// check.
DesktopSdk* DesktopSdk::Of(Engine& engine) {
  auto* bridge = engine.GetService<host::HostBridge>();
  return bridge ? dynamic_cast<DesktopSdk*>(bridge->Backend()) : nullptr;
}

// The delay counts from the last Update: with now_ at 10 and a delay of 0.3 the answer is due at
// 10.3. A delay of 0 still waits for the next Update.
void DesktopSdk::Answer(std::string method, std::string text) {
  pending_.push_back({now_ + settings_.answerDelay, std::move(method), std::move(text)});
}

// The reason comes back in the success text: "revive" gives "rewarded:revive", an empty one
// "rewarded:video". A failure does not carry it.
void DesktopSdk::AnswerVideo(const std::string& reason, bool success) {
  if (success)
    Answer(ClientIdeAnswer::callMsg, "rewarded:" + (reason.empty() ? std::string("video") : reason));
  else
    Answer(ClientIdeAnswer::callFail, "the video was not watched to the end");
}

// The index and separator lead the answer even when no picture is set or the file cannot be read,
// so the request still gets its reply.
std::string DesktopSdk::PictureAnswer(const std::string& index) {
  const std::string head = index + kPictureSeparator;
  if (settings_.pictureFile.empty()) return head;
  std::string bytes, error;
  if (!ReadWholeFile(settings_.pictureFile, kMaxSamplePictureBytes, bytes, error)) {
    Log::Error("desktop SDK: the picture '" + Quote(settings_.pictureFile) + "' " + error +
               "; the answer has no picture");
    return head;
  }
  return head + host::EncodeBase64(bytes);
}

// With the list big, icon, small, full-view requests get big, small, big in turn, while icon
// requests get icon. False lets Call go on to its later branches, which log the command.
bool DesktopSdk::AnswerNativeAd(bool iconView) {
  if (!engine_) return false;
  std::vector<const std::string*> forms;
  for (const auto& f : settings_.nativeAdForms)
    if (IsIconAdSample(f) == iconView) forms.push_back(&f);
  if (forms.empty()) return false;
  // The two views count separately. The remainder is taken from the current list size, so the
  // index stays in range after the settings change.
  size_t& next = nextNativeAd_[iconView ? 1 : 0];
  const std::string& form = *forms[next++ % forms.size()];
  auto sample = NativeAdSampleOf(*engine_, form);
  if (!sample) return false;
  Log::Info("desktop SDK: native ad '" + form + "'");
  Answer(sample->message, sample->record);
  return true;
}

// The order of the branches matters. The two native-ad branches do their work inside the
// condition: AnswerNativeAd queues the sample, and the empty body merely ends the chain. When it
// returns false, the command falls through to the placement log.
void DesktopSdk::Call(const std::string& method, const std::string& text) {
  if (IsVideo(method)) {
    switch (settings_.videoPolicy) {
      // The policy is read when the video is requested; changing it later does not release videos
      // already held.
      case VideoPolicy::Succeed:
        AnswerVideo(text, true);
        break;
      case VideoPolicy::Fail:
        AnswerVideo(text, false);
        break;
      case VideoPolicy::Hold:
        held_.push_back({method, text});
        Log::Info(fmt::format("desktop SDK: video '{}' waits for watch or skip", Clip(text)));
        break;
    }
  } else if (Is(method, ClientIde::ChannelInfo)) {
    Answer(ClientIdeAnswer::callChannel,
           settings_.channelJson.empty() ? DefaultChannelJson() : settings_.channelJson);
  } else if (Is(method, ClientIde::Img)) {
    Answer(ClientIdeAnswer::callImgArr, PictureAnswer(text));
  } else if (Is(method, ClientIde::hasShortcut)) {
    Answer(ClientIdeAnswer::callBool, settings_.shortcutInstalled ? "true" : "false");
  } else if (Is(method, ClientIde::installShortcut)) {
    // Remembered in the settings, so a later hasShortcut is answered with "true".
    settings_.shortcutInstalled = true;
    Log::Info("desktop SDK: shortcut installed");
    Answer(ClientIdeAnswer::callBool, "true");
  } else if (Is(method, ClientIde::YsclVal)) {
    Answer(ClientIdeAnswer::callYSVal, settings_.policyText);
  } else if (Is(method, ClientIde::ReqOperate)) {
    // At probability 0 no random number is drawn, which leaves the sequence untouched. A missed
    // draw gives neither an answer nor a log line.
    if (settings_.operateProbability > 0 && random_.Value() < settings_.operateProbability) {
      Log::Info(
          fmt::format("desktop SDK: operate event '{}' at {}", settings_.operateEvent, Clip(text)));
      Answer(ClientIdeAnswer::callAcceptOperate, settings_.operateEvent);
    }
  } else if (Is(method, ClientIde::Quit)) {
    Log::Info("desktop SDK: quit");
    if (engine_) engine_->RequestQuit(0);
  } else if (Is(method, ClientIde::Alert) || Is(method, ClientIde::Toast)) {
    Log::Info("desktop SDK: alert: " + Clip(text));
    toasts_.push_back({text, now_ + settings_.toastSeconds});
  } else if (Is(method, ClientIde::vibShort) || Is(method, ClientIde::vibLong)) {
    double s = Is(method, ClientIde::vibLong) ? settings_.shakeSeconds * 2 : settings_.shakeSeconds;
    // The later end wins: a long shake at 5.0 ends at 5.6, and a short one at 5.1 would end at
    // 5.4, so 5.6 stays.
    shakeUntil_ = std::max(shakeUntil_, now_ + s);
    if (engine_) engine_->Service<Renderer>().ShakeViewUntil(shakeUntil_);
    Log::Info("desktop SDK: vibrate (" + method + ")");
  } else if ((Is(method, ClientIde::Native) || Is(method, ClientIde::TestNative)) &&
             AnswerNativeAd(false)) {
  } else if (Is(method, ClientIde::iconNative) && AnswerNativeAd(true)) {
  } else if (Is(method, ClientIde::HideNative) && !settings_.nativeAdForms.empty()) {
    // With no sample forms set, the command is logged as a placement and gets no answer.
    Answer(ClientIdeAnswer::hideNavite, "");
  } else if (Is(method, ClientIde::Ready) && settings_.autoVideoSeconds >= 0) {
    // 0 is a valid setting and is answered with "0"; the default of -1 leaves the command to the
    // final log.
    Answer(ClientIdeAnswer::SetAutoVideoAd, std::to_string(settings_.autoVideoSeconds));
  } else if (IsPlacement(method)) {
    Log::Info(fmt::format("desktop SDK: ad placement {} {}", method, Clip(text)));
  } else if (IsAudio(method)) {
    Log::Info(fmt::format("desktop SDK: audio {} {}", method, Clip(text)));
  } else {
    // onReady, onEnterGame, YinSiZhengCe, onLogout, the native-ad reports ...: noted only.
    Log::Info(fmt::format("desktop SDK: {} {}", method, Clip(text)));
  }
}

bool DesktopSdk::AnswerHeldVideo(bool watched) {
  if (held_.empty()) return false;
  // Copied before the erase, which destroys the element. The result still goes through Answer and
  // its delay.
  HeldVideo v = held_.front();
  held_.erase(held_.begin());
  Log::Info(
      fmt::format("desktop SDK: video '{}' {}", Clip(v.reason), watched ? "watched" : "skipped"));
  AnswerVideo(v.reason, watched);
  return true;
}

void DesktopSdk::Update(Engine& engine) {
  // Comes first, since the toast and answer checks below compare with it. Unscaled time keeps
  // answers coming while the game is paused or slowed.
  now_ = engine.time().unscaledTime;
  std::erase_if(toasts_, [&](const Toast& t) { return t.until <= now_; });
  // Answers in the order they were made; those due go out this frame.
  std::vector<Pending> due;
  // The queue is split before anything is delivered: a receiver may issue a new command during
  // Deliver, and its answer then joins pending_ without disturbing the loop over `due`.
  std::vector<Pending> later;
  // The small margin lets an answer go out this frame when rounding puts its due time a hair past
  // now_.
  for (auto& p : pending_) (p.due <= now_ + 1e-9 ? due : later).push_back(std::move(p));
  pending_ = std::move(later);
  auto& bridge = host::HostBridge::Of(engine);
  for (auto& p : due) bridge.Deliver(settings_.receiver, std::move(p.method), std::move(p.text));
}

}  // namespace km::game
