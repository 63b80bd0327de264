#pragma once
// The ride's state after a physics step, hashed bit for bit: what a replay must reproduce.
// Only what the physics steps decide is hashed (the body's simulated pose and motion, the
// engine, the gear, the checkpoints), never what the frames draw (drawn pose, leans, the
// distance counter), so a ride hashes alike at any frame rate.
#include <cstdint>

namespace km::game {
class KestrelMotorcycleController;
uint64_t RideStateHash(const KestrelMotorcycleController& bike);
}  // namespace km::game
