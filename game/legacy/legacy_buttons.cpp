/*
 * Turns clicks on the older menu's buttons into MenuControl calls. Both components subscribe
 * through OnClick when created but read their fields at the click, so a menu or name set later
 * still takes effect.
 */
#include "game/legacy/legacy_buttons.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"

namespace km::game {

namespace {

// The click runs `fn` on the component while it lives (a weak handle: no dangling).
template <class C, class Fn>
void OnClick(C* self, Fn fn) {
  // `self` has a dependent type, so the `template` keyword is needed for the call to parse.
  auto* b = self->entity().template GetComponent<Button>();
  if (!b) {
    Log::Error(std::string(self->TypeName()) + " on " + self->entity().Path() + ": no Button");
    return;
  }
  Ref<C> ref(self);
  b->onClick.AddListener([ref, fn] {
    if (C* c = ref.Get()) fn(*c);
  });
}

}  // namespace

void MenuControlButton::VisitFields(FieldVisitor& v) {
  v.Field("menu", menu);
  v.Field("operation", operation);
}

void MenuControlButton::OnCreate() {
  OnClick(this, [](MenuControlButton& self) {
    // The menu is looked up at each click; if it is gone, the click does nothing.
    if (MenuControl* m = self.menu.Get()) m->Call(self.operation);
  });
}

void LegacyLevelButton::VisitFields(FieldVisitor& v) {
  v.Field("menu", menu);
  v.Field("leveladi", leveladi);
}

void LegacyLevelButton::OnCreate() {
  OnClick(this, [](LegacyLevelButton& self) {
    if (MenuControl* m = self.menu.Get()) m->levelgonder(self.leveladi);
  });
}

KM_REGISTER_COMPONENT(MenuControlButton);
KM_REGISTER_COMPONENT(LegacyLevelButton);

}  // namespace km::game
