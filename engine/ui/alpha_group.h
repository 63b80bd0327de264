#pragma once
// Alpha for a whole subtree: the alpha multiplies through the children; `interactable`
// false makes the buttons below ignore the pointer; `blocksRaycasts` false lets the pointer
// pass through the subtree to whatever lies below it.
#include "engine/assets/registry.h"

namespace km {

class AlphaGroup : public Component {
 public:
  KM_COMPONENT(AlphaGroup)
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Starts a fresh product: groups above do not apply below this one.
  bool ignoreParentGroups = false;

  void VisitFields(FieldVisitor& v) override;
  float Alpha() const { return alpha; }
  void SetAlpha(float a) { alpha = a; }
};

// True when every alpha group from `e` up to the top (or a group ignoring its parents)
// is interactable.
class Entity;
bool GroupsAllowInteraction(const Entity& e);

}  // namespace km
