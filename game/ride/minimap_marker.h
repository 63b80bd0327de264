#pragma once
// A dot for an object on the corner map: a small unlit disc drawn high above the object on
// the map layer, which only the map camera draws. A passed checkpoint disables its marker
// and hides the dot.
#include "engine/assets/registry.h"
#include "engine/math/color.h"

namespace km::game {

class MinimapMarker : public Component {
 public:
  KM_COMPONENT(MinimapMarker)
  // The layer of the map's dots: the ride cameras leave it out, the map camera draws only it.
  static constexpr int kMapLayer = 30;

  Color color{1, 0.85f, 0.1f, 1};
  float size = 6;      // world units across
  float height = 60;   // above the object, under the map camera

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnLateUpdate() override;

  void Hide();
  bool Hidden() const;
  Entity* Dot() const { return dot_.Get(); }

 private:
  Ref<Entity> dot_;
};

}  // namespace km::game
