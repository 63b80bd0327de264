#pragma once
// The bikes of the menu's 3D backdrop. Each bike model of the menu scene carries a
// `BikeItem` (its id, price and state, which the garage loads from the store); the
// `BikeShowcase` stands them on a turntable that turns slowly on real time (so it keeps
// turning while an event panel stops game time) and shows one of them: the bike in use
// ("CurrentBikeNum") unless a panel asks for another (the garage flipping through them).
#include <vector>

#include "engine/assets/registry.h"

namespace km::game {

enum class CarState : int { Not = 0, Owned = 1, Used = 2 };

class BikeItem : public Component {
 public:
  KM_COMPONENT(BikeItem)
  int id = 0;
  int price = 0;
  CarState state = CarState::Not;
  void VisitFields(FieldVisitor& v) override;
};

class BikeShowcase : public Component {
 public:
  KM_COMPONENT(BikeShowcase)
  Ref<Entity> turntable;           // turned about y; the bikes stand on it
  std::vector<Ref<BikeItem>> bikes;
  float degreesPerSecond = 18;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  // Shows the bike with this id and hides the others; an unknown id shows the first bike
  // (logged), so the stand is never empty.
  void Show(int bikeId);
  int Shown() const { return shown_; }

  // The bike id in use, from the store (0, the starter bike, when nothing is stored).
  static int BikeInUse();
  // The showcase of the active scene, or nullptr.
  static BikeShowcase* Find();

 private:
  int shown_ = -1;
  float yaw_ = 0;
};

}  // namespace km::game
