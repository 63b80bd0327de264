/*
 * Turns Bullet's contact manifolds into enter events. Each scan reduces the touching manifolds to
 * sorted pairs of sides, compares them with the pairs of the scan before, and keeps those that are
 * new. It then builds the events for both sides of each new pair, and only when all are built
 * calls the components. A pair that lasts is not reported again, but one that is missing from a
 * single scan counts as new when it returns. The scan has to run after the step, while the
 * manifolds and the velocities saved before the solver still belong to it.
 */
#include "engine/physics/contacts.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/body_state.h"
#include "engine/physics/rigid_body.h"

namespace km {

namespace {

// A solid object counts as its body, so that its colliders share one side of a pair. A trigger
// counts as its own collider even on a body, so two triggers on one body report separately.
const void* SideOf(const ObjectInfo& i) {
  return i.body && !i.trigger ? static_cast<const void*>(i.body) : i.collider;
}

Entity* ReceiverOf(const ObjectInfo& i) {
  if (i.body) return &i.body->entity();
  return i.collider ? &i.collider->entity() : nullptr;
}

// The collider of a contact: a body's compound child, or the object's own collider.
Collider* ColliderOf(const ObjectInfo& i, int childIndex) {
  if (i.collider) return i.collider;
  if (!i.body) return nullptr;
  const auto& children = i.body->InternalState().children;
  if (children.empty()) return nullptr;
  // An index outside the list falls back to the first child. The list has to keep the order of the
  // compound's children, since Bullet's child index is used on it directly.
  if (childIndex < 0 || size_t(childIndex) >= children.size()) childIndex = 0;
  return children[size_t(childIndex)];
}

template <class Fn>
void Deliver(Entity* e, Fn&& fn) {
  // An event that finds its receiver inactive, or a component not yet started, is lost: the pair
  // is already recorded as touching, so later scans don't send it again.
  if (!e || e->IsDestroyed() || !e->ActiveInHierarchy()) return;
  auto list = e->Components();  // callbacks may add or remove components
  for (auto& c : list)
    if (c->IsActiveAndEnabled() && !c->IsDestroyed() && c->Started()) fn(*c);
}

btVector3 PreVelocityAt(const ObjectInfo& i, const btCollisionObject* o, const btVector3& p) {
  if (!i.body || i.trigger) {
    auto* rb = btRigidBody::upcast(o);
    return rb ? rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
  }
  const RigidBodyState& s = i.body->InternalState();
  if (i.body->IsKinematic()) return s.body->getLinearVelocity();
  // The body's own velocity has already been changed by the solver, hence the saved one. The spin
  // adds to it at the contact: turning at (0,0,2) with the contact at (1,0,0) from the centre adds
  // (0,2,0).
  return s.preLinear + s.preAngular.cross(p - s.body->getCenterOfMassPosition());
}

}  // namespace

bool ContactTracker::WasTouching(const Key& k) const {
  return std::binary_search(previous_.begin(), previous_.end(), k);
}

// After this, whatever still touches is reported as new by the next scan. The other two scratch
// lists are emptied by the scan itself.
void ContactTracker::Clear() {
  previous_.clear();
  current_.clear();
  fresh_.clear();
  forgotten_.clear();
}

// Forgetting waits for the next scan, which drops all forgotten sides in one pass: a
// scene's teardown forgets thousands, and each would walk every pair.
void ContactTracker::Forget(const void* side) { forgotten_.push_back(side); }

void ContactTracker::ApplyForgotten() {
  if (forgotten_.empty()) return;
  std::sort(forgotten_.begin(), forgotten_.end());
  // A pair goes when either side is forgotten. With pairs (1,2), (1,5), (3,4) and 5 forgotten,
  // (1,2) and (3,4) stay; the removal keeps their order, which the binary search in WasTouching
  // relies on.
  auto gone = [this](const Key& k) {
    return std::binary_search(forgotten_.begin(), forgotten_.end(), k.a) ||
           std::binary_search(forgotten_.begin(), forgotten_.end(), k.b);
  };
  previous_.erase(std::remove_if(previous_.begin(), previous_.end(), gone), previous_.end());
  forgotten_.clear();
}

void ContactTracker::Scan(btDiscreteDynamicsWorld& world, Engine& engine) {
  (void)engine;
  // Has to come before the comparison below, or a new object at a reused address would pass for
  // the old one and its first contact would go unreported.
  ApplyForgotten();
  current_.clear();
  fresh_.clear();
  touching_.clear();
  freshGroups_.clear();
  btDispatcher* d = world.getDispatcher();
  const int n = d->getNumManifolds();
  for (int m = 0; m < n; ++m) {
    const btPersistentManifold* mf = d->getManifoldByIndexInternal(m);
    const int points = mf->getNumContacts();
    if (points == 0) continue;
    auto* ia = static_cast<const ObjectInfo*>(mf->getBody0()->getUserPointer());
    auto* ib = static_cast<const ObjectInfo*>(mf->getBody1()->getUserPointer());
    if (!ia || !ib) continue;
    if (ia->trigger && ib->trigger) continue;  // two triggers never meet
    const bool trigger = ia->trigger || ib->trigger;
    // Solids touch while still slightly apart, triggers only on real overlap: a gap of 0.005 is a
    // collision but not a trigger entry.
    const float limit = trigger ? 0.0f : kTouching;
    bool touching = false;
    for (int p = 0; p < points && !touching; ++p)
      touching = mf->getContactPoint(p).getDistance() < limit;
    if (!touching) continue;
    Key key;
    if (trigger) {
      // The trigger first, then whoever entered it (a body counts once for all its colliders).
      const ObjectInfo& t = ia->trigger ? *ia : *ib;
      const ObjectInfo& o = ia->trigger ? *ib : *ia;
      key = {t.collider, SideOf(o)};
    } else {
      key = {SideOf(*ia), SideOf(*ib)};
      // Bullet may list the two bodies either way round. Ordering by address gives one key per
      // pair; trigger keys need no ordering because the trigger is put first.
      if (key.b < key.a) std::swap(key.a, key.b);
    }
    // Both objects belong to the same side, so there is no pair to report.
    if (key.a == key.b) continue;
    touching_.push_back({key, trigger, mf, unsigned(touching_.size())});
  }
  // The manifolds of each pair side by side, in their own order.
  std::sort(touching_.begin(), touching_.end(), [](const Pending& x, const Pending& y) {
    return x.key == y.key ? x.order < y.order : x.key < y.key;
  });
  // Each run of equal keys is one pair. Since the runs come in key order, current_ ends up sorted
  // and free of duplicates without a further sort.
  for (size_t i = 0; i < touching_.size();) {
    size_t j = i + 1;
    while (j < touching_.size() && touching_[j].key == touching_[i].key) ++j;
    current_.push_back(touching_[i].key);
    if (!WasTouching(touching_[i].key)) freshGroups_.push_back({i, j, touching_[i].order});
    i = j;
  }
  // Must follow the last WasTouching call and precede the early return, so that a step with
  // nothing new still records its pairs. The old list becomes scratch for the next scan.
  std::swap(previous_, current_);  // already sorted
  if (freshGroups_.empty()) return;
  // Pairs that began, in the order they first appear; a trigger's entry once, a collision
  // with every manifold of the pair.
  std::sort(freshGroups_.begin(), freshGroups_.end(),
            [](const Group& x, const Group& y) { return x.first < y.first; });
  // Key order depends on addresses, so groups are put back in dispatcher order. If pair X has
  // manifolds 0 and 5 and pair Y has manifold 2, the result is X0, X5, Y2: pairs by first
  // appearance, each pair's manifolds together.
  for (const Group& g : freshGroups_) {
    const bool trigger = touching_[g.begin].trigger;
    for (size_t k = g.begin; k < (trigger ? g.begin + 1 : g.end); ++k) {
      Pending p = touching_[k];
      p.trigger = trigger;
      fresh_.push_back(p);
    }
  }

  // Events are built first and delivered afterwards: callbacks may change the world.
  struct Event {
    Ref<Entity> receiver;
    Collider* trigger = nullptr;  // for trigger events: the collider handed over
    Collision collision;
  };
  std::vector<Event> events;
  for (size_t f = 0; f < fresh_.size(); ++f) {
    const Pending& pend = fresh_[f];
    // The manifolds of a pair are adjacent in fresh_, so looking at the one before is enough.
    if (f > 0 && fresh_[f - 1].key == pend.key) continue;  // the rest of a pair seen
    const btPersistentManifold* mf = pend.manifold;
    auto* ia = static_cast<const ObjectInfo*>(mf->getBody0()->getUserPointer());
    auto* ib = static_cast<const ObjectInfo*>(mf->getBody1()->getUserPointer());
    if (pend.trigger) {
      const bool aIsTrigger = ia->trigger;
      const ObjectInfo& t = aIsTrigger ? *ia : *ib;
      const ObjectInfo& o = aIsTrigger ? *ib : *ia;
      const btManifoldPoint& cp = mf->getContactPoint(0);
      // Bullet's index 0 belongs to body 0 and index 1 to body 1, so the index is taken from the
      // side that is not the trigger.
      Collider* other = ColliderOf(o, aIsTrigger ? cp.m_index1 : cp.m_index0);
      Event toOther;
      toOther.receiver = ReceiverOf(o);
      toOther.trigger = t.collider;
      events.push_back(std::move(toOther));
      if (other) {
        Event toTrigger;
        toTrigger.receiver = &t.collider->entity();
        toTrigger.trigger = other;
        events.push_back(std::move(toTrigger));
      }
      continue;
    }
    // Both sides' view of the new contact, from every manifold of the pair.
    Collision ca, cb;
    // Starting at zero means only approaching contacts count; if the sides are moving apart at
    // every point, the relative velocity stays zero.
    float closing = 0;
    btVector3 hardest(0, 0, 0);
    for (size_t g = f; g < fresh_.size() && fresh_[g].key == pend.key; ++g) {
      const btPersistentManifold* m2 = fresh_[g].manifold;
      const btCollisionObject* o0 = m2->getBody0();
      const btCollisionObject* o1 = m2->getBody1();
      auto* i0 = static_cast<const ObjectInfo*>(o0->getUserPointer());
      auto* i1 = static_cast<const ObjectInfo*>(o1->getUserPointer());
      // Later manifolds of the pair may have the bodies swapped. Without this check their contacts
      // would be added to the wrong side's view.
      const bool flipped = i0 != ia;  // keep "a" the first manifold's body 0
      for (int p = 0; p < m2->getNumContacts(); ++p) {
        const btManifoldPoint& cp = m2->getContactPoint(p);
        if (cp.getDistance() >= kTouching) continue;
        Collider* c0 = ColliderOf(*i0, cp.m_index0);
        Collider* c1 = ColliderOf(*i1, cp.m_index1);
        const btVector3 n = cp.m_normalWorldOnB;  // from body 1 toward body 0
        // Each side gets the point on the other's surface and a normal toward itself, so the two
        // views swap the points and negate the normal.
        ContactPoint p0{FromBt(cp.m_positionWorldOnB), FromBt(n), cp.getDistance(), c0, c1};
        ContactPoint p1{FromBt(cp.m_positionWorldOnA), FromBt(-n), cp.getDistance(), c1, c0};
        (flipped ? cb : ca).contacts.push_back(p0);
        (flipped ? ca : cb).contacts.push_back(p1);
        btVector3 rel = PreVelocityAt(*i0, o0, cp.m_positionWorldOnA) -
                        PreVelocityAt(*i1, o1, cp.m_positionWorldOnB);
        float vn = rel.dot(n);  // negative while body 0 closes in on body 1
        if (vn < closing) {
          closing = vn;
          // Keeps the fastest approach as seen from side a. With n = (0,1,0) and body 0 falling at
          // 3 onto a static floor, vn is -3 and the result is (0,-3,0); side b later gets (0,3,0).
          // When flipped, a is body 1 and the sign turns.
          hardest = flipped ? -n * vn : n * vn;
        }
      }
    }
    // The code below reads the first contact of both lists, which are filled together, so checking
    // one covers both.
    if (ca.contacts.empty()) continue;
    ca.relativeVelocity = FromBt(hardest);
    cb.relativeVelocity = FromBt(-hardest);
    ca.collider = ca.contacts[0].otherCollider;
    cb.collider = cb.contacts[0].otherCollider;
    ca.rigidbody = ib->trigger ? nullptr : ib->body;
    cb.rigidbody = ia->trigger ? nullptr : ia->body;
    ca.entity = ca.collider ? &ca.collider->entity() : ReceiverOf(*ib);
    cb.entity = cb.collider ? &cb.collider->entity() : ReceiverOf(*ia);
    Event ea, eb;
    ea.receiver = ReceiverOf(*ia);
    ea.collision = std::move(ca);
    eb.receiver = ReceiverOf(*ib);
    eb.collision = std::move(cb);
    events.push_back(std::move(ea));
    events.push_back(std::move(eb));
  }
  for (Event& ev : events) {
    Entity* e = ev.receiver.Get();
    // The receiver is looked up only now, because an earlier callback in this loop may have
    // removed it.
    if (!e) continue;
    if (ev.trigger) {
      Collider* t = ev.trigger;
      Deliver(e, [t](Component& c) { c.OnTriggerEnter(*t); });
    } else {
      const Collision& col = ev.collision;
      Deliver(e, [&col](Component& c) { c.OnCollisionEnter(col); });
    }
  }
}

}  // namespace km
