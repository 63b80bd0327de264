#pragma once
// Removes its object a random whole number of seconds (7 to 24) after it starts (set on
// scenery that should not stay for ever).
//
// The class shares its name with km::Destroy(Entity*): code in km::game that includes this
// header calls the free function as km::Destroy.
#include "engine/assets/registry.h"

namespace km::game {

class Destroy : public Component {
 public:
  KM_COMPONENT(Destroy)
  void OnStart() override;
  void Sil();
  static constexpr int kMinSeconds = 7;
  static constexpr int kMaxSeconds = 24;
};

}  // namespace km::game
