/*
 * Keeps the tree of entities, the active state cached at each node, and the components attached
 * there. A parent's children_ or the scene's roots_ holds an entity by shared pointer while
 * parent_ is a bare pointer, so a move has to change both sides. Active-state changes are written
 * here first and reach component hooks through the engine, which also carries out destruction.
 */
#include "engine/core/entity.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km {

// The members' order makes the transform first, so engine_ and name_ are not yet set while its
// constructor receives this entity.
Entity::Entity(Engine& engine, std::string name)
    : transform_(NewPooled<Transform>(*this)), engine_(&engine), name_(std::move(name)) {}

Entity::~Entity() {
  // Components and children go before the transform they may still read. A child that
  // outlives this entity (kept by a later round of destruction) no longer points at it.
  components_.clear();
  for (auto& child : children_) {
    child->parent_ = nullptr;
    child->transform_->parent_ = nullptr;
  }
  children_.clear();
  DeletePooled(transform_);
}

Entity* Entity::Create(std::string name, Entity* parent) {
  return Engine::Current().CreateEntity(std::move(name), parent);
}

Entity* Entity::Root() {
  Entity* e = this;
  while (e->parent_) e = e->parent_;
  return e;
}

void Entity::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent. Under an inactive parent only activeSelf_ changes,
  // and no hook runs until that parent becomes active.
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Entity::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // An unchanged result ends the walk, since nothing below can change either: a child switched off
  // by itself shields its whole subtree when the parent is enabled.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Every component gets the new state before the first hook runs, so a hook that looks at a
  // sibling component sees no stale flag.
  for (auto& c : components_) c->hierarchyActive_ = now;
  // Parents first on enable, children first on disable, like the order of their hooks.
  if (now) {
    // Indexes rather than iterators, as a hook may attach a component and make the list grow.
    for (size_t i = 0; i < components_.size(); ++i)
      if (components_[i]->enabled_) engine_->NotifyActiveChanged(components_[i].get(), true);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(true);
  } else {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(false);
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      // Routines stop for disabled components too; just the hook below depends on enabled_.
      engine_->StopAllRoutines(c);
      if (c->enabled_) engine_->NotifyActiveChanged(c, false);
    }
  }
}

void Entity::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

void Entity::SetParent(Entity* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // The walk starts at the new parent itself, so making an entity its own parent is refused as
  // well.
  for (Entity* p = parent; p; p = p->parent_)
    if (p == this) {
      Log::Error("SetParent: '" + name_ + "' cannot become a child of its own descendant");
      return;
    }
  // Read before the links change, because the world pose depends on the old parent.
  Vec3 worldPos = transform_->Position();
  Quat worldRot = transform_->Rotation();
  Vec3 worldScale = transform_->LossyScale();

  // The list's reference may be the last one; this copy keeps the entity alive between leaving one
  // list and joining the other.
  std::shared_ptr<Entity> self = shared_from_this();
  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  from.erase(std::remove(from.begin(), from.end(), self), from.end());
  parent_ = parent;
  transform_->parent_ = parent ? parent->transform_ : nullptr;
  if (parent) {
    parent->children_.push_back(self);
    if (parent->scene_ != scene_) SetSceneRecursive(parent->scene_);
  } else {
    scene_->roots_.push_back(self);
  }
  if (keepWorldPose) {
    transform_->SetPosition(worldPos);
    transform_->SetRotation(worldRot);
    Vec3 ps = parent ? parent->transform_->LossyScale() : Vec3::One();
    // World scale 6 under a parent scale of 2 gives local 3. A zero parent axis cannot be divided
    // out, so the world value is used as it is.
    auto d = [](float a, float b) { return b == 0.0f ? a : a / b; };
    transform_->SetLocalScale({d(worldScale.x, ps.x), d(worldScale.y, ps.y), d(worldScale.z, ps.z)});
  }
  UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
  // Moved by a hook under an entity on its way out: it goes with it, in a later round.
  if (!destroyPending_ && parent && parent->destroyPending_ && engine_->TearingDown())
    engine_->MarkForDestroy(this);
  // Marked with its old parent: the end of the frame no longer reaches it through that
  // tree, and it would live on with every hook skipped.
  if (destroyPending_ && !(parent && parent->destroyPending_))
    engine_->KeepMarkAfterReparent(this);
}

int Entity::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return int(i);
  return -1;
}

void Entity::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int cur = SiblingIndex();
  if (cur < 0) return;
  std::shared_ptr<Entity> self = list[size_t(cur)];
  list.erase(list.begin() + cur);
  // Clamped after the removal: of four siblings three remain, so index 9 becomes 3 and the entity
  // goes last.
  index = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + index, self);
}

// Far above a real sibling count, so the clamp turns it into the end of the list.
void Entity::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Entity::SetAsFirstSibling() { SetSiblingIndex(0); }

// An empty path gives this entity, and "Panel/" the same as "Panel". Among siblings of equal name
// the first unmarked one is taken, with no return to the others if a later step fails.
Entity* Entity::Find(std::string_view path) const {
  const Entity* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Entity* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part && !c->destroyPending_) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Entity*>(cur);
}

Entity* Entity::FindDeep(std::string_view name) const {
  for (auto& c : children_) {
    if (c->destroyPending_) continue;
    if (c->name_ == name) return c.get();
    if (Entity* e = c->FindDeep(name)) return e;
  }
  return nullptr;
}

std::string Entity::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// The back pointers and the registration come before the hooks, which may already use them.
Component* Entity::Attach(std::shared_ptr<Component> c, bool runHooks) {
  Component* raw = c.get();
  raw->entity_ = this;
  raw->transform_ = transform_;
  raw->hierarchyActive_ = activeInHierarchy_;
  components_.push_back(std::move(c));
  engine_->RegisterComponent(raw);
  if (destroyPending_) engine_->AttachedToMarked(this, raw);
  if (runHooks) {
    raw->created_ = true;
    raw->OnCreate();
    // Checked after OnCreate, which may have disabled the component or marked it for destruction.
    if (raw->IsActiveAndEnabled() && !raw->destroyPending_) engine_->NotifyActiveChanged(raw, true);
  }
  return raw;
}

bool Entity::SendMessage(const std::string& method, const std::string& text) {
  bool handled = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // OnMessage comes before the result is recorded, so one component handling the message does
    // not keep it from the rest.
    if (!c->destroyPending_ && c->OnMessage(method, text)) handled = true;
  }
  return handled;
}

void Destroy(Entity* entity) {
  if (entity) entity->engine().MarkForDestroy(entity);
}
void Destroy(Component* component) {
  if (component) component->engine().MarkForDestroy(component);
}
void DestroyImmediate(Entity* entity) {
  if (entity) entity->engine().DestroyNow(entity);
}

}  // namespace km
