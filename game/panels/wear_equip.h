#pragma once
// The rider's looks from the stored choices, in the menu's showroom and in the ride:
// `WearEquip` shows the wearable in use ("CurrentWearNum", missing = none) and hides the
// others; `RiderSkin` colours the rider's suit by the character skin in use ("CurrentSkinNum")
// and the helmet by the skin unlocked by a video ("CurrentWendralSkinNum").
#include <vector>

#include "engine/assets/registry.h"
#include "engine/render/mesh_renderer.h"

namespace km::game {

class WearEquip : public Component {
 public:
  KM_COMPONENT(WearEquip)
  std::vector<Ref<Entity>> wears;  // index = wearable id

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override { Init(); }
  // Hides every wearable, then shows wears[n] for the stored n in 0..3; any other value
  // shows none.
  void Init();
};

class RiderSkin : public Component {
 public:
  KM_COMPONENT(RiderSkin)
  std::vector<Ref<MeshRenderer>> suit;   // painted with suitColors[character skin]
  std::vector<Color> suitColors;
  std::vector<Ref<MeshRenderer>> helmet; // painted with helmetColors[unlocked skin]
  std::vector<Color> helmetColors;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override { Apply(); }
  // Paints from the stored choices; a choice without a colour keeps the laid-out one.
  void Apply();
};

// Every rider look of the active scene follows the stored choices again (after a choice in
// a shop).
void RefreshRiderLooks();

}  // namespace km::game
