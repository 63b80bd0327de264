#pragma once
// An object of a scene: name, tag, layer, active flag, transform, children and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_list.h"
#include "engine/core/entity_tag.h"
#include "engine/core/object_pool.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace km {

class Scene;
class Engine;

class Entity : public std::enable_shared_from_this<Entity> {
 public:
  // Makes an entity at the root of the active scene, or under `parent` (local pose identity).
  static Entity* Create(std::string name, Entity* parent = nullptr);

  ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  std::shared_ptr<Entity> SharedFromThis() { return shared_from_this(); }
  Engine& engine() const { return *engine_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return *tag_; }
  void SetTag(std::string_view tag) { tag_ = &EntityTags().Intern(tag); }
  bool CompareTag(std::string_view tag) const { return *tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyPending_; }

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }

  Entity* Parent() const { return parent_; }
  Entity* Root();
  const std::vector<std::shared_ptr<Entity>>& Children() const { return children_; }
  Entity* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  size_t ChildCount() const { return children_.size(); }
  // Reparents (nullptr: to the root of this entity's scene). `keepWorldPose` keeps the world
  // pose; otherwise the local values stay and the world pose follows the new parent.
  void SetParent(Entity* parent, bool keepWorldPose = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // A descendant by path of names ("Panel/Buttons/Ok"); nullptr if any step is missing.
  Entity* Find(std::string_view path) const;
  // The first descendant (depth first) with this name.
  Entity* FindDeep(std::string_view name) const;
  // "Root/Child/Grandchild".
  std::string Path() const;
  Scene* GetScene() const { return scene_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = MakePooled<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), true);
    return raw;
  }
  // Attaches a component; with `runHooks` false its OnCreate and OnEnable wait for
  // Engine::Awaken (used when loading: fields are set first).
  Component* Attach(std::shared_ptr<Component> c, bool runHooks);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Entity* e = this; e; e = e->parent_)
      if (auto* t = e->GetComponent<T>()) return t;
    return nullptr;
  }
  const ComponentList& Components() const { return components_; }

  // Calls OnMessage(method, text) on every component; true if one handled it.
  bool SendMessage(const std::string& method, const std::string& text);

 private:
  friend class Engine;
  friend class Scene;
  Entity(Engine& engine, std::string name);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  void UpdateActiveInHierarchy(bool parentActive);
  void SetSceneRecursive(Scene* scene);

  // What marking, destroying and unlinking read of every entity comes first, in one cache
  // line with the shared count's link before it.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool unlinking_ = false;  // leaving its parent or scene at the end of the frame
  int layer_ = 0;
  Entity* parent_ = nullptr;
  Scene* scene_ = nullptr;
  ComponentList components_;  // up to three inside the entity
  std::vector<std::shared_ptr<Entity>> children_;
  // In a pool of their own: the frame's many world-pose reads walk transforms packed
  // together rather than whole entities.
  Transform* transform_;
  Engine* engine_;
  std::string name_;
  const std::string* tag_ = &UntaggedTag();  // kept once in EntityTags()
};

template <class T>
T* Component::GetComponent() const {
  return entity_->GetComponent<T>();
}

// A stamp of the entity's world pose: it changes whenever its local pose or any parent's
// does (reparenting aside). For a root it is its transform's change count plus one, so one
// more change of a root's own pose adds exactly one.
inline uint64_t PoseStamp(const Entity& e) {
  uint64_t s = 0;
  for (const Entity* x = &e; x; x = x->Parent())
    s = s * 1315423911u + x->transform().ChangeCount() + 1;
  return s;
}

// Marks for destruction at the end of the frame.
void Destroy(Entity* entity);
void Destroy(Component* component);
// Destroys at once (loading clean-up, tools); never from inside the entity's own hooks.
void DestroyImmediate(Entity* entity);

}  // namespace km
