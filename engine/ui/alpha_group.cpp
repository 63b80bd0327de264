/*
 * Exposes a group's settings by name and decides, by walking up the parents, whether an entity may
 * be interacted with.
 */
#include "engine/ui/alpha_group.h"

#include "engine/assets/registry.h"
#include "engine/core/entity.h"

namespace km {

void AlphaGroup::VisitFields(FieldVisitor& v) {
  v.Field("alpha", alpha);
  v.Field("interactable", interactable);
  v.Field("blocksRaycasts", blocksRaycasts);
  v.Field("ignoreParentGroups", ignoreParentGroups);
}

bool GroupsAllowInteraction(const Entity& e) {
  for (const Entity* p = &e; p; p = p->Parent())
    if (auto* g = p->GetComponent<AlphaGroup>(); g && g->Enabled()) {
      // Tested before ignoreParentGroups, so a group that cuts off its parents can still block.
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  return true;
}

KM_REGISTER_COMPONENT(AlphaGroup);

}  // namespace km
