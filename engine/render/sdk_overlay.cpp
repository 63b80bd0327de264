/*
 * Shows the desktop SDK's held video as a modal dialog, and its toasts, on top of the canvas.
 * After each update, Update compares the video at the front with the one remembered, restarts the
 * clock for a different one and reads the keys; HandlePointer does the same job for the buttons.
 * Both end in Answer, which passes the result to the SDK. Draw only reads this state, and the time
 * since openedAt_ decides which answers are open.
 */
#include "engine/render/sdk_overlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/host/desktop_sdk.h"
#include "engine/render/renderer.h"

namespace km {

namespace {
const Color kDim{0, 0, 0, 0.62f};
const Color kPanel{0.10f, 0.12f, 0.16f, 0.97f};
const Color kVideo{0.03f, 0.04f, 0.06f, 1};
const Color kAccent{0.98f, 0.67f, 0.16f, 1};
const Color kMuted{0.45f, 0.48f, 0.54f, 1};
const Color kText{0.95f, 0.96f, 0.98f, 1};

bool Inside(const PixelRect& r, Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}
}  // namespace

void SdkOverlay::Attach(Engine& engine) {
  // A second call would add another drawer and another update hook.
  if (engine_) return;
  engine_ = &engine;
  engine.Service<Renderer>().AddCanvasDrawer(100, [this](CanvasDrawList& l) { Draw(l); });
  engine.AddStageHook(Stage::AfterUpdate, [this] { Update(); });
}

// False before Attach, which lets CanClaim and CanSkip call Elapsed without checking engine_
// themselves.
bool SdkOverlay::DialogOpen() const {
  auto* sdk = engine_ ? host::DesktopSdk::Of(*engine_) : nullptr;
  return sdk && sdk->VideoOverlay();
}

int SdkOverlay::Width() const { return engine_ ? engine_->Service<Renderer>().ScreenWidth() : 1280; }
int SdkOverlay::Height() const { return engine_ ? engine_->Service<Renderer>().ScreenHeight() : 720; }
// The tighter side decides, so the dialog keeps its shape: 1920x1080 gives 1.5, 1920x720 gives 1.
// Below half size it stops shrinking.
float SdkOverlay::Scale() const { return std::max(0.5f, float(std::min(Width() / 1280.0, Height() / 720.0))); }
double SdkOverlay::Elapsed() const { return engine_->time().unscaledTime - openedAt_; }
bool SdkOverlay::CanClaim() const { return DialogOpen() && Elapsed() >= kVideoSeconds; }
bool SdkOverlay::CanSkip() const { return DialogOpen() && Elapsed() >= kSkipAfter; }

// Drawing and hit testing share this rectangle. At 1280x720 it spans x 660 to 900 and y 170 to
// 234, 40 pixels right of the skip button.
PixelRect SdkOverlay::ClaimButton() const {
  float s = Scale(), cx = Width() * 0.5f, cy = Height() * 0.5f;
  return {cx + 20 * s, cy - 190 * s, 240 * s, 64 * s};
}
PixelRect SdkOverlay::SkipButton() const {
  float s = Scale(), cx = Width() * 0.5f, cy = Height() * 0.5f;
  return {cx - 260 * s, cy - 190 * s, 240 * s, 64 * s};
}

void SdkOverlay::Update() {
  auto* sdk = host::DesktopSdk::Of(*engine_);
  const host::HeldVideo* v = sdk ? sdk->VideoOverlay() : nullptr;
  if (!v) {
    shownVideo_.clear();
    return;
  }
  // A new video at the front of the queue starts its own clock.
  std::string id = v->command + "\n" + v->reason;
  if (id != shownVideo_ || sdk->HeldVideos().size() != shownCount_) {
    // A change in the queue's length alone leaves the clock running, so a video joining behind
    // does not restart the one on show.
    if (id != shownVideo_) openedAt_ = engine_->time().unscaledTime;
    shownVideo_ = id;
    shownCount_ = sdk->HeldVideos().size();
  }
  InputService* in = engine_->GetService<InputService>();
  if (!in) return;
  if (in->GetKeyDown(Key::Return) && CanClaim()) Answer(true);
  else if (in->GetKeyDown(Key::Escape) && CanSkip()) Answer(false);
}

void SdkOverlay::Answer(bool watched) {
  if (auto* sdk = host::DesktopSdk::Of(*engine_)) sdk->AnswerHeldVideo(watched);
  // Forgetting the id makes the next video count as new even when its command and reason are the
  // same; otherwise it would inherit the elapsed time.
  shownVideo_.clear();
  openedAt_ = engine_->time().unscaledTime;
}

bool SdkOverlay::HandlePointer(const PointerEvent& e) {
  if (!DialogOpen()) return false;
  // Answers come on release only, but the other pointer events are taken too, including those
  // outside the buttons.
  if (e.type == PointerEvent::Type::Up) {
    if (CanClaim() && Inside(ClaimButton(), e.position)) Answer(true);
    else if (CanSkip() && Inside(SkipButton(), e.position)) Answer(false);
  }
  return true;  // the dialog is modal
}

void SdkOverlay::Draw(CanvasDrawList& list) {
  auto* sdk = engine_ ? host::DesktopSdk::Of(*engine_) : nullptr;
  if (!sdk) return;
  const float w = float(Width()), h = float(Height()), s = Scale();
  const double now = engine_->time().unscaledTime;

  // Toasts: the newest at the bottom, fading out over their last third of a second.
  float y = h * 0.14f;
  const auto& toasts = sdk->Toasts();
  for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
    // With 0.07 seconds left the alpha is 0.2; more than 0.35 left is fully opaque.
    float a = float(std::clamp((it->until - now) / 0.35, 0.0, 1.0));
    list.PushAlpha(a);
    float tw = std::min(w * 0.8f, 640 * s), th = 56 * s;
    list.Rect({(w - tw) * 0.5f, y, tw, th}, {0.05f, 0.06f, 0.08f, 0.82f});
    list.Rect({(w - tw) * 0.5f, y, 6 * s, th}, kAccent);
    list.Text({(w - tw) * 0.5f + 16 * s, y, tw - 24 * s, th}, it->text, int(24 * s), kText);
    list.PopAlpha();
    y += th + 10 * s;
  }

  const host::HeldVideo* v = sdk->VideoOverlay();
  // An empty id means Update has not seen this video yet, so openedAt_ would still belong to an
  // earlier one.
  if (!v || shownVideo_.empty()) return;
  double t = Elapsed();
  float cx = w * 0.5f, cy = h * 0.5f;
  list.Rect({0, 0, w, h}, kDim);
  PixelRect panel{cx - 300 * s, cy - 220 * s, 600 * s, 440 * s};
  list.Rect(panel, kPanel);
  list.Rect({panel.x, panel.y + panel.h - 6 * s, panel.w, 6 * s}, kAccent);
  list.Text({panel.x, panel.y + panel.h - 64 * s, panel.w, 50 * s}, "激励视频  Rewarded video",
            int(28 * s), kText);
  // The stand-in video: a moving light band over a dark frame, and its progress.
  PixelRect video{cx - 260 * s, cy - 100 * s, 520 * s, 240 * s};
  list.Rect(video, kVideo);
  // One sweep of the band takes 1 / 0.6, about 1.67 seconds.
  float phase = float(std::fmod(t * 0.6, 1.0));
  list.PushClip(video);
  // The band starts just left of the frame and ends just right of it, so the clip hides both ends.
  // At scale 1 and t = 1, the phase is 0.6 and the band begins 248 pixels in.
  list.Rect({video.x + (video.w + 160 * s) * phase - 160 * s, video.y, 160 * s, video.h},
            {0.20f, 0.32f, 0.55f, 0.55f});
  list.PopClip();
  std::string reason = v->reason.empty() ? v->command : v->reason;
  list.Text({video.x, video.y + video.h * 0.45f, video.w, 40 * s}, reason, int(22 * s), kText,
            CanvasTextAlign::Center, CanvasTextVAlign::Middle);
  float progress = float(std::clamp(t / kVideoSeconds, 0.0, 1.0));
  list.Rect({video.x, video.y, video.w, 6 * s}, kMuted);
  list.Rect({video.x, video.y, video.w * progress, 6 * s}, kAccent);

  PixelRect skip = SkipButton(), claim = ClaimButton();
  list.Rect(skip, CanSkip() ? Color{0.30f, 0.33f, 0.40f, 1} : Color{0.20f, 0.22f, 0.26f, 1});
  // Rounded up, the countdown shows 2 at t = 0.5 and never 0 while the button is locked.
  std::string skipText = CanSkip() ? "跳过  Skip"
                                   : fmt::format("跳过  Skip ({})", int(std::ceil(kSkipAfter - t)));
  list.Text(skip, skipText, int(24 * s), CanSkip() ? kText : kMuted);
  list.Rect(claim, CanClaim() ? kAccent : Color{0.20f, 0.22f, 0.26f, 1});
  std::string claimText = CanClaim() ? "领取奖励  Claim"
                                     : fmt::format("观看中  Watching {}s",
                                                   int(std::ceil(kVideoSeconds - t)));
  list.Text(claim, claimText, int(24 * s), CanClaim() ? Color{0.08f, 0.08f, 0.1f, 1} : kMuted);
}

}  // namespace km
