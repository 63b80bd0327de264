/*
 * Dresses the rider from the choices saved in the prefs: WearEquip shows one wearable, RiderSkin
 * colours the suit and helmet. RefreshRiderLooks reapplies both to the objects the engine finds,
 * and so must follow the saving.
 */
#include "game/panels/wear_equip.h"

#include "engine/core/engine.h"
#include "engine/store/prefs.h"
#include "game/progress/item_states.h"

namespace km::game {

KM_REGISTER_COMPONENT(WearEquip);
KM_REGISTER_COMPONENT(RiderSkin);

void WearEquip::VisitFields(FieldVisitor& v) { v.Field("wears", wears); }

void WearEquip::Init() {
  for (auto& w : wears)
    if (Entity* e = w.Get()) e->SetActive(false);
  int n = Prefs::GetInt(ItemKind::Wears().currentKey, -1);
  // The default of -1 means nothing is worn. A choice past the list shows nothing too, such as 3
  // with two wearables.
  if (n >= 0 && n <= 3 && n < int(wears.size()))
    if (Entity* e = wears[size_t(n)].Get()) e->SetActive(true);
}

void RiderSkin::VisitFields(FieldVisitor& v) {
  v.Field("suit", suit);
  v.Field("suitColors", suitColors);
  v.Field("helmet", helmet);
  v.Field("helmetColors", helmetColors);
}

namespace {
void Paint(std::vector<Ref<MeshRenderer>>& parts, const std::vector<Color>& colors, int choice) {
  // A choice with no colour leaves the parts as they are.
  if (choice < 0 || choice >= int(colors.size())) return;
  for (auto& p : parts)
    if (MeshRenderer* m = p.Get()) m->color = colors[size_t(choice)];
}
}  // namespace

void RiderSkin::Apply() {
  Paint(suit, suitColors, Prefs::GetInt(ItemKind::RoleSkins().currentKey, 0));
  Paint(helmet, helmetColors, Prefs::GetInt(ItemKind::UnlockSkins().currentKey, 0));
}

void RefreshRiderLooks() {
  Engine& engine = Engine::Current();
  for (WearEquip* w : engine.FindObjectsOfType<WearEquip>()) w->Init();
  for (RiderSkin* s : engine.FindObjectsOfType<RiderSkin>()) s->Apply();
}

}  // namespace km::game
