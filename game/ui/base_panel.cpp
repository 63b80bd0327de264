/*
 * Gives concrete panels their opening, closing and set-up. OnCreate finds or adds the two alpha
 * groups and asks for the safe area; OnStart runs the panel's own Init and then the button pop-in.
 * ShowPanel and HidePanel hand the movement to tweens, and the closing's end callback deactivates
 * the entity and calls hideCellBack. Work that finishes later holds a Ref and looks its object up
 * again, as it may be gone by then.
 */
#include "game/ui/base_panel.h"

#include <cstdint>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "game/ui/button_anime.h"
#include "game/ui/panel_motion.h"
#include "game/ui/safe_area.h"

namespace km::game {

void BasePanel::VisitFields(FieldVisitor& v) {
  v.Field("OpenButtnAnime", OpenButtnAnime);
  v.Field("fadeTime", fadeTime);
  v.Field("rectTransform", rectTransform);
  v.Field("formTransForm", formTransForm);
  v.Field("IsPortrait", IsPortrait);
  v.Field("buttons", buttons);
}

bool BasePanel::Require(bool present, const char* child) const {
  if (!present) Log::Error(LayoutName() + ": missing child '" + child + "'");
  return present;
}

bool BasePanel::CheckLayout() {
  bool ok = Require(entity().ChildCount() > 0, "the first child (with the panel's alpha group)");
  // Require stands left of && so that it still runs, and logs, after an earlier part was missing;
  // one pass reports every gap.
  ok = Require(bool(formTransForm), "formTransForm") && ok;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (!buttons[i]) ok = Require(false, ("buttons[" + std::to_string(i) + "]").c_str()) && ok;
  return ok;
}

void BasePanel::OnCreate() {
  // The object's address keeps the tag different between panels alive together, even two of the
  // same type.
  tweenTag_ = "panel:" + std::to_string(reinterpret_cast<uintptr_t>(this));
  AlphaGroup* own = entity().GetComponent<AlphaGroup>();
  if (!own) own = entity().AddComponent<AlphaGroup>();
  panelCanvasGroup = own;
  if (Entity* first = entity().Child(0)) {
    AlphaGroup* g = first->GetComponent<AlphaGroup>();
    if (!g) g = first->AddComponent<AlphaGroup>();
    canvasGroup = g;
  }
  Ref<BasePanel> self(this);
  RequestSafeSize([self](int safeSize) {
    if (BasePanel* p = self.Get(); p && !p->IsDestroyed()) p->ApplySafeArea(safeSize);
  });
}

void BasePanel::ApplySafeArea(int safeSize) {
  if (UiRect* form = formTransForm.Get()) ApplySafeInset(*form, IsPortrait, safeSize, width, hight);
}

void BasePanel::OnStart() {
  Init();
  ButtonsAnime();
}

void BasePanel::ShowPanel() { PanelFadeIn(); }

// The end of the closing takes the callback from the field, so an empty cellBack replaces an
// earlier one and nothing is called.
void BasePanel::HidePanel(std::function<void()> cellBack) {
  PanelFadeOut();
  hideCellBack = std::move(cellBack);
}

void BasePanel::ButtonsAnime() {
  if (buttons.empty() || !OpenButtnAnime) return;
  // All are shrunk to nothing before the first pop-in begins.
  for (auto& b : buttons)
    if (Entity* e = b.Get()) e->transform().SetLocalScale({0, 0, 0});
  for (auto& b : buttons) {
    Entity* e = b.Get();
    if (!e) continue;
    Ref<Entity> ref(e);
    // ButtonAnime is added only when the pop-in has finished: its OnStart takes the current scale
    // as its base, which would be zero if it were added now. A button that already has one keeps
    // it.
    motion::PopIn(*e, fadeTime, [ref] {
      if (Entity* be = ref.Get(); be && !be->GetComponent<ButtonAnime>())
        be->AddComponent<ButtonAnime>();
    });
  }
}

void BasePanel::PanelFadeIn() {
  entity().SetActive(true);
  AlphaGroup* inner = canvasGroup.Get();
  AlphaGroup* outer = panelCanvasGroup.Get();
  if (inner) inner->alpha = 0;
  if (outer) outer->alpha = 0;
  UiRect* form = formTransForm.Get();
  if (form) form->transform().SetLocalPosition({0, 0, 0});
  motion::Opening(*this, tweenTag_, inner, outer, form);
}

void BasePanel::PanelFadeOut() {
  AlphaGroup* inner = canvasGroup.Get();
  AlphaGroup* outer = panelCanvasGroup.Get();
  if (inner) inner->alpha = 1;
  UiRect* form = formTransForm.Get();
  if (form) {
    form->transform().SetLocalPosition({0, 0, 0});
    form->transform().SetLocalScale({1, 1, 1});
  }
  Ref<BasePanel> self(this);
  motion::Closing(*this, tweenTag_, inner, outer, form, [self] {
    BasePanel* p = self.Get();
    if (!p) return;
    // Deactivating comes before the callback, so a callback that shows this panel again is not
    // undone.
    p->entity().SetActive(false);
    if (p->hideCellBack) {
      auto cb = p->hideCellBack;  // the callback may replace the field
      cb();
    }
  });
}


}  // namespace km::game
