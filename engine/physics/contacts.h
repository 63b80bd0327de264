#pragma once
// Finds the collisions and trigger overlaps that began in the last step and calls the
// components' OnCollisionEnter and OnTriggerEnter.
#include <vector>

#include "engine/physics/collision.h"

class btDiscreteDynamicsWorld;
class btPersistentManifold;

namespace km {

class Engine;
struct ObjectInfo;

class ContactTracker {
 public:
  // Contacts closer than this (m) count as touching.
  static constexpr float kTouching = 0.01f;

  void Scan(btDiscreteDynamicsWorld& world, Engine& engine);
  void Clear();
  // Drops the pairs of a removed collider or body (its address may be reused).
  void Forget(const void* side);

 private:
  struct Key {
    const void* a;
    const void* b;
    bool operator<(const Key& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Key& o) const = default;
  };
  struct Pending {
    Key key;
    bool trigger;
    const btPersistentManifold* manifold;
  };
  bool WasTouching(const Key& k) const;
  std::vector<Key> previous_;  // sorted
  std::vector<Key> current_;
  std::vector<Pending> fresh_;
};

}  // namespace km
