/*
 * Folds the bike's state byte by byte into one 64-bit number, by xor and then multiply. Each step
 * depends on the one before, so the order of the calls is part of the result and two hashes
 * compare only if both used the same order.
 */
#include "game/replay/ride_state_hash.h"

#include "engine/physics/rigid_body.h"
#include "game/ride/motorcycle_controller.h"

namespace km::game {

uint64_t RideStateHash(const KestrelMotorcycleController& b) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  };
  auto f = [&](float v) { mix(&v, sizeof v); };
  auto v3 = [&](Vec3 v) { f(v.x), f(v.y), f(v.z); };
  if (const RigidBody* body = b.rigid.Get()) {
    v3(body->Position());
    Quat q = body->Rotation();
    f(q.x), f(q.y), f(q.z), f(q.w);
    v3(body->Velocity());
    v3(body->AngularVelocity());
  }
  f(b.Speed), f(b.EngineRPM);
  if (b.FrontWheelCollider) f(b.FrontWheelCollider->rpm());
  if (b.RearWheelCollider) f(b.RearWheelCollider->rpm());
  mix(&b.currentGear, sizeof b.currentGear);
  mix(&b.gecilenpointSayisi, sizeof b.gecilenpointSayisi);
  // Three flags in one byte: oyunaktif and changingGear set with isOver clear give 1 | 4 = 5.
  uint8_t flags = uint8_t(b.oyunaktif) | uint8_t(b.isOver) << 1 | uint8_t(b.changingGear) << 2;
  mix(&flags, 1);
  return h;
}

}  // namespace km::game
