/*
 * Hands the given number unchanged to the engine's scene loader.
 */
#include "game/flow/navigator.h"

#include "engine/core/engine.h"

namespace km::game {

KM_REGISTER_COMPONENT(Navigator);

void Navigator::NavigateTo(int level) { engine().LoadScene(level); }

}  // namespace km::game
