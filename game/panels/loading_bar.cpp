/*
 * Runs a loading bar as a real-time wait followed by tweens, over a background picture that
 * arrives through a callback of its own. ResetBar belongs before a run, as it hides and empties
 * what SliderUpdate then shows and fills. The fields are used without null tests, so the layout
 * must have passed CheckLayout.
 */
#include "game/panels/loading_bar.h"

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/sdk_picture.h"

namespace km::game {

namespace {
Tween FadeGraphic(Graphic* g, float to, float seconds) {
  // The tween outlives this call, so it holds a Ref: once the graphic is gone, reads give 0 and
  // writes do nothing.
  Ref<Graphic> ref(g);
  return Tweens::To<float>(
             [ref]() -> float {
               Graphic* x = ref.Get();
               return x ? x->color.a : 0.0f;
             },
             [ref](const float& a) {
               if (Graphic* x = ref.Get()) x->color.a = a;
             },
             to, seconds)
      .SetTarget(Ref<Component>(g))
      .SetEase(Ease::OutCirc);
}
}  // namespace

void LoadingBarPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("slider", slider);
  v.Field("bgImg", bgImg);
  v.Field("fillImg", fillImg);
  v.Field("loadText", loadText);
  v.Field("loadSpeed", loadSpeed);
}

bool LoadingBarPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(slider), "slider") && ok;
  ok = Require(bool(bgImg), "bgImg") && ok;
  ok = Require(bool(fillImg), "fillImg") && ok;
  ok = Require(bool(loadText), "loadText") && ok;
  return ok;
}

void LoadingBarPanel::ResetBar() {
  slider->SetValue(0);
  slider->entity().SetActive(false);
  bgImg->color = Color::Black();
  fillImg->color = Color{1, 1, 1, 0};
  loadText->color = Color{1, 1, 1, 0};
}

void LoadingBarPanel::AskPicture(int index, const char* missingLog, const char* gotLog) {
  // The answer may come after the panel is destroyed, hence the Ref. The two log texts are kept as
  // bare pointers until then, so they must live that long, as string literals do.
  Ref<LoadingBarPanel> self(this);
  ClientIdeSystem::Control(ClientIde::Img, index,
                           PictureCallback([self, index, missingLog, gotLog](Sprite picture) {
                             LoadingBarPanel* p = self.Get();
                             if (!p || p->IsDestroyed()) return;
                             p->OnPicture(picture, index, missingLog, gotLog);
                           }));
}

void LoadingBarPanel::OnPicture(const Sprite& picture, int index, const char* missingLog,
                                const char* gotLog) {
  if (!picture) {
    Log::Info(missingLog);
    bgImg->color = Color::Black();
    return;
  }
  if (gotLog) Log::Info(gotLog);
  ShowSdkPicture(*bgImg, picture, "sdk:CustomizeImg/" + std::to_string(index));
  // The colour tints the picture, so the black set by ResetBar would hide it; white shows its own
  // colours.
  bgImg->color = Color::White();
}

Routine LoadingBarPanel::SliderUpdate(std::function<void()> done) {
  co_await RealSeconds(0.5);
  slider->entity().SetActive(true);
  // This fade stands outside the sequence and runs beside it; `done` waits for the sequence alone.
  FadeGraphic(loadText.Get(), 1, 1);
  auto seq = Tweens::Sequence();
  // `loadSpeed` is a duration, so a larger value is slower. Both legs take the same time, though
  // the first covers 0.6 and the second 0.4: at 2 that averages 0.3 and then 0.2 per second.
  seq.Append(FadeGraphic(fillImg.Get(), 1, 1))
      .Append(SlideValue(slider.Get(), 0.6f, loadSpeed))
      .Append(SlideValue(slider.Get(), 1.0f, loadSpeed))
      .SetTarget(Ref<Component>(this))
      .OnComplete(std::move(done));
}

}  // namespace km::game
