/*
 * Keeps one bike of the list active and spins the turntable under it. OnStart mends the stored
 * states before it reads the bike in use, then Show switches the models; OnUpdate only turns the
 * stand and never changes the bike.
 */
#include "game/panels/bike_showcase.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/quat.h"
#include "engine/store/prefs.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/item_states.h"

namespace km::game {

KM_REGISTER_COMPONENT(BikeItem);
KM_REGISTER_COMPONENT(BikeShowcase);

void BikeItem::VisitFields(FieldVisitor& v) {
  v.Field("id", id);
  v.Field("price", price);
  v.Field("state", state);
}

void BikeShowcase::VisitFields(FieldVisitor& v) {
  v.Field("turntable", turntable);
  v.Field("bikes", bikes);
  v.Field("degreesPerSecond", degreesPerSecond);
}

int BikeShowcase::BikeInUse() { return Prefs::GetInt(BrawnManager::SaveCurrentBike, 0); }

BikeShowcase* BikeShowcase::Find() { return Engine::Current().FindObjectOfType<BikeShowcase>(); }

// The menu comes before every ride: damaged bike states are mended here, so the bike shown
// and the bike ridden are an owned one.
void BikeShowcase::OnStart() {
  ItemStates(ItemKind::Bikes()).Mend();
  Show(BikeInUse());
}

void BikeShowcase::Show(int bikeId) {
  BikeItem* chosen = nullptr;
  // No break here: if two items share an id, the later one in the list is shown.
  for (auto& b : bikes)
    if (BikeItem* item = b.Get(); item && item->id == bikeId) chosen = item;
  if (!chosen) {
    for (auto& b : bikes)
      if (BikeItem* item = b.Get(); item && !chosen) chosen = item;
    if (!chosen) return Log::Error("BikeShowcase: no bike to show");
    Log::Warning("BikeShowcase: no bike with id " + std::to_string(bikeId) +
                 "; showing bike " + std::to_string(chosen->id));
  }
  // Compares pointers, not ids, so exactly one entity stays active even with duplicate ids.
  for (auto& b : bikes)
    if (BikeItem* item = b.Get()) item->entity().SetActive(item == chosen);
  // Records the bike really shown, which after the fallback differs from bikeId.
  shown_ = chosen->id;
}

void BikeShowcase::OnUpdate() {
  Entity* t = turntable.Get();
  if (!t || degreesPerSecond == 0) return;  // still, or turned by a `showcasecam` on it
  // Wrapping keeps the angle small over a long stay: 350 plus 18 degrees becomes 8.
  yaw_ = std::fmod(yaw_ + degreesPerSecond * float(Time::unscaledDeltaTime()), 360.0f);
  t->transform().SetLocalRotation(Quat::Euler(0, yaw_, 0));
}

}  // namespace km::game
