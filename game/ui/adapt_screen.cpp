/*
 * Asks for the safe-area size once, at start, and insets the given rect when the answer arrives.
 */
#include "game/ui/adapt_screen.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "game/ui/safe_area.h"

namespace km::game {

void AdaptScreen::VisitFields(FieldVisitor& v) {
  v.Field("formTransForm", formTransForm);
  v.Field("IsPortrait", IsPortrait);
}

void AdaptScreen::OnStart() {
  if (!formTransForm) {
    Log::Error(entity().Path() + ": AdaptScreen has no formTransForm; no safe-area inset");
    return;
  }
  // The answer may come later, so the component and its rect are looked up again then instead of
  // being captured as raw pointers.
  Ref<AdaptScreen> self(this);
  RequestSafeSize([self](int safeSize) {
    AdaptScreen* a = self.Get();
    if (!a || a->IsDestroyed()) return;  // an answer for an object that has gone
    if (UiRect* form = a->formTransForm.Get())
      ApplySafeInset(*form, a->IsPortrait, safeSize, a->width, a->hight);
  });
}

KM_REGISTER_COMPONENT(AdaptScreen);

}  // namespace km::game
