/*
 * Draws a dialog for a held rewarded video and a stack of toasts, both read from DesktopSdk.
 * Install makes one overlay per engine, and OnCreate builds the widgets once, hidden. OnUpdate
 * then follows the SDK's state: a held video opens the dialog and starts its clock, no video
 * closes it, and the toast slots are refilled. A button or key must pass CanSkip or CanClaim
 * before Answer hands the result to the SDK. The queue of videos stays in the SDK; the overlay
 * remembers only which one it shows and since when.
 */
#include "game/bridge/sdk_overlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"
#include "game/bridge/desktop_sdk.h"

namespace km::game {

KM_REGISTER_COMPONENT(SdkOverlay);

namespace {
const Color kDim{0, 0, 0, 0.62f};
const Color kPanel{0.10f, 0.12f, 0.16f, 0.97f};
const Color kVideo{0.03f, 0.04f, 0.06f, 1};
const Color kBand{0.20f, 0.32f, 0.55f, 0.55f};
const Color kAccent{0.98f, 0.67f, 0.16f, 1};
const Color kMuted{0.45f, 0.48f, 0.54f, 1};
const Color kText{0.95f, 0.96f, 0.98f, 1};
const Color kToast{0.05f, 0.06f, 0.08f, 0.82f};
const Color kButtonOff{0.20f, 0.22f, 0.26f, 1};
const Color kSkipOn{0.30f, 0.33f, 0.40f, 1};
const Color kOnAccent{0.08f, 0.08f, 0.1f, 1};

// Canvas units of the overlay's own canvas (1280 × 720 reference).
constexpr float kVideoWidth = 520, kBandWidth = 160;

struct OverlaySlot : Service {
  Ref<SdkOverlay> overlay;
};

// A rectangle of `size` whose centre sits `at` from the anchor point `anchor` of its parent.
UiRect* Box(Entity* parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size) {
  Entity* e = parent->engine().CreateEntity(name, parent);
  auto* r = e->AddComponent<UiRect>();
  // Equal anchors pin the box to one point, so sizeDelta is its full size and not a margin.
  r->anchorMin = r->anchorMax = anchor;
  r->anchoredPosition = at;
  r->sizeDelta = size;
  return r;
}

// Fills let presses through unless asked otherwise; the dim and the two button faces ask to block
// them.
Image* Fill(UiRect* r, Color c, bool blocksPointer = false) {
  auto* img = r->entity().AddComponent<Image>();
  img->color = c;
  img->raycastTarget = blocksPointer;
  return img;
}

Text* Label(UiRect* r, int size, Color c, TextAlign align = TextAlign::MiddleCenter) {
  auto* t = r->entity().AddComponent<Text>();
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}

// The dialog and the toasts pass their texts again each frame, so an equal text must not reach
// SetText.
void SetTextIfChanged(Text* t, std::string s) {
  if (t && t->text != s) t->SetText(std::move(s));
}
}  // namespace

// Returns the live overlay when there is one, so a repeated call does not add a second dialog.
SdkOverlay* SdkOverlay::Install(Engine& engine) {
  if (SdkOverlay* existing = Of(engine)) return existing;
  Entity* root = engine.CreateEntity("SdkOverlay");
  engine.KeepAcrossScenes(root);
  return root->AddComponent<SdkOverlay>();
}

SdkOverlay* SdkOverlay::Of(Engine& engine) {
  auto* slot = engine.GetService<OverlaySlot>();
  SdkOverlay* o = slot ? slot->overlay.Get() : nullptr;
  // An overlay already marked destroyed counts as none, which lets Install build a new one.
  return o && !o->IsDestroyed() ? o : nullptr;
}

void SdkOverlay::OnCreate() {
  engine().Service<OverlaySlot>().overlay = Ref<SdkOverlay>(this);
  Entity* root = &entity();
  if (!root->GetComponent<UiRect>()) root->AddComponent<UiRect>()->Stretch();
  auto* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  // Matching the height keeps the screen 720 units high; another screen shape changes only the
  // width in units.
  canvas->matchWidthOrHeight = 1;
  canvas->sortOrder = kSortOrder;

  // Toasts, the newest lowest, under the dialog.
  for (size_t i = 0; i < toasts_.size(); ++i) {
    // Slots stack upwards in steps of 66, with centres at 128.8, 194.8 and so on; a height of 56
    // leaves gaps of 10.
    UiRect* box = Box(root, "Toast", {0.5f, 0}, {0, 100.8f + 28 + 66 * float(i)}, {640, 56});
    Fill(box, kToast);
    auto* group = box->entity().AddComponent<AlphaGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    UiRect* bar = Box(&box->entity(), "Accent", {0, 0.5f}, {3, 0}, {6, 56});
    Fill(bar, kAccent);
    UiRect* label = Box(&box->entity(), "Text", {0.5f, 0.5f}, {4, 0}, {600, 56});
    toasts_[i] = {Ref<Entity>(&box->entity()), Ref<Text>(Label(label, 24, kText, TextAlign::MiddleLeft))};
    box->entity().SetActive(false);
  }

  // The dialog: a dim that takes every press, the panel, the stand-in video, two buttons.
  UiRect* dialog = Box(root, "VideoDialog", {0.5f, 0.5f}, {0, 0}, {0, 0});
  dialog->Stretch();
  dialog_ = Ref<Entity>(&dialog->entity());
  Fill(Box(dialog_.Get(), "Dim", {0.5f, 0.5f}, {0, 0}, {0, 0}), kDim, true)->rect()->Stretch();
  UiRect* panel = Box(dialog_.Get(), "Panel", {0.5f, 0.5f}, {0, 0}, {600, 440});
  Fill(panel, kPanel);
  Fill(Box(&panel->entity(), "Accent", {0.5f, 1}, {0, -3}, {600, 6}), kAccent);
  SetTextIfChanged(Label(Box(&panel->entity(), "Title", {0.5f, 1}, {0, -39}, {600, 50}), 28, kText),
                   "激励视频  Rewarded video");
  UiRect* video = Box(&panel->entity(), "Video", {0.5f, 0.5f}, {0, 20}, {kVideoWidth, 240});
  Fill(video, kVideo);
  band_ = Ref<UiRect>(Box(&video->entity(), "Band", {0, 0.5f}, {0, 0}, {kBandWidth, 240}));
  // With the pivot on the left edge, the anchored x is the band's left side, so ShowDialog can set
  // left side and width directly.
  band_->pivot = {0, 0.5f};
  Fill(band_.Get(), kBand);
  reason_ = Ref<Text>(Label(Box(&video->entity(), "Reason", {0.5f, 0.5f}, {0, 8}, {kVideoWidth, 40}),
                            22, kText));
  Fill(Box(&video->entity(), "Track", {0.5f, 0}, {0, 3}, {kVideoWidth, 6}), kMuted);
  progress_ = Ref<Image>(Fill(Box(&video->entity(), "Progress", {0.5f, 0}, {0, 3}, {kVideoWidth, 6}),
                              kAccent));
  progress_->fillMethod = FillMethod::Horizontal;

  auto makeButton = [&](const char* name, float x, Ref<Button>& button, Ref<Image>& face,
                        Ref<Text>& text, bool watched) {
    UiRect* r = Box(dialog_.Get(), name, {0.5f, 0.5f}, {x, -158}, {240, 64});
    face = Ref<Image>(Fill(r, kButtonOff, true));
    auto* b = r->entity().AddComponent<Button>();
    button = Ref<Button>(b);
    text = Ref<Text>(Label(Box(&r->entity(), "Text", {0.5f, 0.5f}, {0, 0}, {240, 64}), 24, kMuted));
    // The limit is checked at the press, because ShowDialog only recolours a locked button and
    // does not disable it.
    b->onClick.AddListener([this, watched] {
      if (watched ? CanClaim() : CanSkip()) Answer(watched);
    });
  };
  makeButton("Skip", -140, skip_, skipFace_, skipText_, false);
  makeButton("Claim", 140, claim_, claimFace_, claimText_, true);
  dialog_->SetActive(false);
}

DesktopSdk* SdkOverlay::Sdk() const { return DesktopSdk::Of(engine()); }
double SdkOverlay::Now() const { return engine().time().unscaledTime; }

// Asks the SDK and not the dialog entity, so the answer is already false when the video is gone
// but OnUpdate has not yet hidden the dialog.
bool SdkOverlay::DialogOpen() const {
  DesktopSdk* sdk = Sdk();
  return sdk && sdk->VideoOverlay();
}
bool SdkOverlay::CanClaim() const { return DialogOpen() && Elapsed() >= kVideoSeconds; }
bool SdkOverlay::CanSkip() const { return DialogOpen() && Elapsed() >= kSkipAfter; }

void SdkOverlay::Answer(bool watched) {
  if (DesktopSdk* sdk = Sdk()) sdk->AnswerHeldVideo(watched);
  // The empty id matches no video, so the next OnUpdate treats even one with the same command and
  // reason as new. The clock also restarts at once, so that video does not inherit the time of
  // this one.
  shownVideo_.clear();
  openedAt_ = Now();
}

void SdkOverlay::OnUpdate() {
  DesktopSdk* sdk = Sdk();
  const HeldVideo* v = sdk ? sdk->VideoOverlay() : nullptr;
  if (!v) {
    shownVideo_.clear();
    if (dialog_->ActiveSelf()) dialog_->SetActive(false);
  } else {
    // A new video at the front of the queue starts its own clock.
    std::string id = v->command + "\n" + v->reason;
    // A video queued behind the shown one changes the count but not the id, so the clock runs on.
    if (id != shownVideo_ || sdk->HeldVideos().size() != shownCount_) {
      if (id != shownVideo_) openedAt_ = Now();
      shownVideo_ = id;
      shownCount_ = sdk->HeldVideos().size();
    }
    ShowDialog(v->reason.empty() ? v->command : v->reason);
    // The keys obey the same time limits as the buttons; without an InputService only the buttons
    // answer.
    if (InputService* in = engine().GetService<InputService>()) {
      if (in->GetKeyDown(Key::Return) && CanClaim()) Answer(true);
      else if (in->GetKeyDown(Key::Escape) && CanSkip()) Answer(false);
    }
  }
  ShowToasts();
}

void SdkOverlay::ShowDialog(const std::string& reason) {
  if (!dialog_->ActiveSelf()) dialog_->SetActive(true);
  const double t = Elapsed();
  // The stand-in video: a light band sweeping over a dark frame, cut at the frame's edges.
  float x = (kVideoWidth + kBandWidth) * float(std::fmod(t * 0.6, 1.0)) - kBandWidth;
  // One sweep takes 1 / 0.6, about 1.67 s, and x runs from -160 to 520. At a tenth of the sweep x
  // is -92, so left is 0, right is 68 and the band is 68 wide; at nine tenths x is 452 and the
  // right edge cuts it to 68 again.
  float left = std::max(x, 0.0f), right = std::min(x + kBandWidth, kVideoWidth);
  band_->anchoredPosition = {left, 0};
  band_->sizeDelta = {std::max(right - left, 0.0f), 240};
  SetTextIfChanged(reason_.Get(), reason);
  progress_->fillAmount = float(std::clamp(t / kVideoSeconds, 0.0, 1.0));

  const bool skip = CanSkip(), claim = CanClaim();
  skipFace_->color = skip ? kSkipOn : kButtonOff;
  skipText_->color = skip ? kText : kMuted;
  // Rounded up: 2.3 s left reads 3, and 1 stays until the button unlocks, so a locked button does
  // not show 0.
  SetTextIfChanged(skipText_.Get(),
                   skip ? "跳过  Skip" : fmt::format("跳过  Skip ({})", int(std::ceil(kSkipAfter - t))));
  claimFace_->color = claim ? kAccent : kButtonOff;
  claimText_->color = claim ? kOnAccent : kMuted;
  SetTextIfChanged(claimText_.Get(), claim ? "领取奖励  Claim"
                                           : fmt::format("观看中  Watching {}s",
                                                         int(std::ceil(kVideoSeconds - t))));
}

void SdkOverlay::ShowToasts() {
  DesktopSdk* sdk = Sdk();
  // A named empty list gives the reference below something to bind to without an SDK; the slots
  // are then all hidden.
  const std::vector<Toast> none;
  const auto& all = sdk ? sdk->Toasts() : none;
  const double now = Now();
  // The newest in the lowest slot, each fading out over its last third of a second.
  for (size_t i = 0; i < toasts_.size(); ++i) {
    Entity* slot = toasts_[i].root.Get();
    if (!slot) continue;
    const bool shown = i < all.size();
    if (slot->ActiveSelf() != shown) slot->SetActive(shown);
    if (!shown) continue;
    // The list ends with the newest: of five toasts, slot 0 shows all[4] and slot 1 all[3]. Those
    // beyond the last slot are not shown.
    const Toast& toast = all[all.size() - 1 - i];
    SetTextIfChanged(toasts_[i].text.Get(), toast.text);
    // With 0.7 s left the alpha is clamped to 1; with 0.07 s left it is 0.2.
    slot->GetComponent<AlphaGroup>()->alpha = float(std::clamp((toast.until - now) / 0.35, 0.0, 1.0));
  }
}

// Reads the slots as last drawn, so the texts come newest first and match the screen, not the
// SDK's full list.
std::vector<std::string> SdkOverlay::ShownToasts() const {
  std::vector<std::string> out;
  for (const ToastSlot& s : toasts_)
    if (s.root && s.root->ActiveSelf() && s.text) out.push_back(s.text->text);
  return out;
}

}  // namespace km::game
