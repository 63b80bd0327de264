#pragma once
// The pose a ghost is drawn from, taken from the bike after each physics step, and the blend
// of two such poses for a frame between steps.
#include "game/replay/replay_file.h"

namespace km::game {
class KestrelMotorcycleController;
}

namespace km::game::replay {

// The bike's pose after the step just taken (its simulated body pose, not the drawn one).
RidePose PoseOf(const KestrelMotorcycleController& bike);

// `a` carried `t` (0..1) of the way to `b`, as the drawn pose of a body is between two steps.
RidePose Blend(const RidePose& a, const RidePose& b, float t);

}  // namespace km::game::replay
