/*
 * Turns its object by a fixed step on each physics update.
 */
#include "game/ui/ui_rotate.h"

#include "engine/core/entity.h"

namespace km::game {

void UIRotate::OnFixedUpdate() { transform().Rotate(don, Space::Self); }

KM_REGISTER_COMPONENT(UIRotate);

}  // namespace km::game
