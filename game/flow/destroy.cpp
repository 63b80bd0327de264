/*
 * Draws one whole-number delay when the component starts, and removes the component's own entity
 * once it has passed.
 */
#include "game/flow/destroy.h"

#include "engine/core/entity.h"
#include "engine/core/random.h"

namespace km::game {

KM_REGISTER_COMPONENT(Destroy);

void Destroy::OnStart() {
  int seconds = Random::Shared().Range(kMinSeconds, kMaxSeconds + 1);
  Invoke([this] { Sil(); }, seconds);
}

void Destroy::Sil() { km::Destroy(&entity()); }

}  // namespace km::game
