#pragma once
// A behaviour attached to an entity. The engine calls its hooks in the frame order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace km {

class Entity;
class Transform;
class Engine;
struct Collision;  // engine/physics
class Collider;    // engine/physics
class FieldVisitor;  // engine/assets

using InvokeId = uint64_t;

// Owned by its entity's list of components (and, while it is being destroyed, by the
// engine): it keeps no weak link to itself, which was 16 bytes of every component for the
// frame's walks and a scene's unloading to read.
class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Entity& entity() const { return *entity_; }
  // Kept here: a hook reaching its transform reads no more of its entity.
  Transform& transform() const { return *transform_; }
  Engine& engine() const;
  // An owner's pointer to this component (from its entity's list), or empty once it has
  // left its entity (destroyed) or before it is attached.
  std::shared_ptr<Component> SharedFromThis() const;

  // The registered type name (from the component registry), or "Component".
  virtual const char* TypeName() const { return "Component"; }
  // Declares the fields that scenes and layouts set (see engine/assets/registry.h).
  virtual void VisitFields(FieldVisitor&) {}

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool Started() const { return started_; }
  bool IsDestroyed() const { return destroyPending_; }

  template <class T>
  T* GetComponent() const;

  // Routines and delayed calls owned by this component.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  // Calls `fn` after `seconds` of scaled time; repeats every `repeat` seconds when > 0.
  InvokeId Invoke(std::function<void()> fn, double seconds, double repeat = 0);
  void CancelInvoke(InvokeId id);
  void CancelAllInvokes();
  bool IsInvoking() const;

  // Hooks, in the frame order.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  // The base versions mark the component so the frame loops skip it from then on: most
  // components override one or two of the three.
  virtual void OnFixedUpdate() { noFixedUpdate_ = true; }
  virtual void OnUpdate() { noUpdate_ = true; }
  virtual void OnLateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  // A named message with one text argument (from the native side, or Entity::SendMessage).
  // Returns true when this component handles `method`.
  virtual bool OnMessage(const std::string& method, const std::string& text) {
    (void)method;
    (void)text;
    return false;
  }

 private:
  friend class Entity;
  friend class Engine;
  Entity* entity_ = nullptr;
  Transform* transform_ = nullptr;  // the entity's
  // What the frame's walks read, one byte each (the skip flags are named by pointer)...
  bool enabled_ = true;
  bool started_ = false;
  bool destroyPending_ = false;
  bool noFixedUpdate_ = false;
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  bool hierarchyActive_ = true;  // the entity's ActiveInHierarchy, kept here for the walks
  // ...and the rest in one byte, so the number below fits where the flags ended and a small
  // component still takes 56 bytes.
  bool created_ : 1 = false;
  bool enabledCalled_ : 1 = false;  // OnEnable seen without its OnDisable
  bool destroyed_ : 1 = false;
  bool scheduled_ : 1 = false;  // has had a routine or a delayed call: stops need to look
  uint32_t listNumber_ = UINT32_MAX;  // its number in the engine's lists, while registered
};

}  // namespace km
