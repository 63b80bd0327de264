/*
 * Gives the field visitor a gun's data by name; the shop replaces `state` from its saved key when
 * it selects the gun.
 */
#include "game/panels/guns_item.h"

namespace km::game {

KM_REGISTER_COMPONENT(GunsItem);

void GunsItem::VisitFields(FieldVisitor& v) {
  v.Field("id", id);
  v.Field("name", name);
  v.Field("nameCh", nameCh);
  v.Field("price", price);
  v.Field("state", state);
  v.Field("Damage", Damage);
  v.Field("Accuracy", Accuracy);
  v.Field("FireRate", FireRate);
  v.Field("Portablity", Portablity);
  v.Field("Bullets", Bullets);
}

}  // namespace km::game
