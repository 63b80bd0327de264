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
    unsigned order = 0;  // the manifold's place in the dispatcher's list
  };
  struct Group {
    size_t begin, end;  // in touching_
    unsigned first;     // order of its first manifold
  };
  bool WasTouching(const Key& k) const;
  void ApplyForgotten();
  // All scratch kept between steps: a steady step allocates nothing. Pairs are found by
  // sorting, not searching, so a step costs P log P for P touching manifolds.
  std::vector<Key> previous_;  // sorted
  std::vector<Key> current_;
  std::vector<Pending> touching_;
  std::vector<Group> freshGroups_;
  std::vector<Pending> fresh_;  // the manifolds of each pair that began, pair by pair
  std::vector<const void*> forgotten_;
};

}  // namespace km
