#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/routine_state.h"

namespace km {

namespace {
Engine* gCurrent = nullptr;
}

struct Engine::Scheduler {
  struct InvokeState {
    InvokeId id;
    Component* owner;
    std::function<void()> fn;
    double at;
    double repeat;
    long long setFrame;
    bool cancelled = false;
  };
  std::vector<std::unique_ptr<RoutineState>> routines;
  std::vector<InvokeState> invokes;
  std::vector<RoutineState*> endOfFrame;  // scratch, kept to avoid allocating each frame
  uint64_t nextId = 1;
  int walking = 0;  // the frame is walking `routines` or `invokes` by position

  // Resumes a routine; afterwards it may be done or stopped.
  static void Resume(RoutineState& s) {
    s.kind = WaitKind::None;
    s.predicate = nullptr;
    s.resuming = true;
    s.leaf.resume();
    s.resuming = false;
  }

  // Frees the frames of routines that finished or were stopped. A routine on the call stack
  // keeps its frame; while the frame walks the lists (an immediate destruction from a
  // routine or a delayed call) nothing moves, so the walk neither skips nor dangles.
  void Sweep() {
    for (auto& s : routines)
      if ((s->done || s->stopped) && s->root && !s->resuming) {
        s->root.destroy();
        s->root = nullptr;
      }
    if (walking > 0) return;
    auto it = std::remove_if(routines.begin(), routines.end(), [](auto& s) {
      return (s->done || s->stopped) && !s->root;
    });
    routines.erase(it, routines.end());
    invokes.erase(std::remove_if(invokes.begin(), invokes.end(),
                                 [](const InvokeState& i) { return i.cancelled; }),
                  invokes.end());
  }

  // Only components that ever had a routine or a delayed call are looked for: destroying a
  // scene of N components must not walk the lists N times.
  void StopOwner(Component* owner, bool scheduled) {
    if (!scheduled) return;
    for (auto& s : routines)
      if (s->owner == owner) s->stopped = true;
  }
  void CancelOwner(Component* owner, bool scheduled) {
    if (!scheduled) return;
    for (auto& i : invokes)
      if (i.owner == owner) i.cancelled = true;
  }
};

Engine::Engine() : scheduler_(std::make_unique<Scheduler>()) {
  previous_ = gCurrent;
  gCurrent = this;
  activeScene_ = std::make_unique<Scene>(*this, "Untitled", -1);
  keptScene_ = std::make_unique<Scene>(*this, "KeepAcrossScenes", -1);
}

Engine::~Engine() {
  Engine* saved = gCurrent;
  gCurrent = this;
  destroyingAll_ = true;
  UnloadActiveScene();
  auto kept = keptScene_->roots_;
  for (auto& e : kept) DestroyTree(e.get());
  DestroyPending();
  scheduler_->Sweep();
  for (auto& s : scheduler_->routines)
    if (s->root) s->root.destroy();
  scheduler_->routines.clear();
  keptScene_->roots_.clear();
  activeScene_->roots_.clear();
  // Newest first; each leaves the lookup before it goes, so a service's destructor that asks
  // for one made after it finds none rather than a freed one.
  while (!serviceOrder_.empty()) {
    services_.erase(serviceTypes_.back());
    serviceTypes_.pop_back();
    std::unique_ptr<km::Service> last = std::move(serviceOrder_.back());
    serviceOrder_.pop_back();
    last.reset();
  }
  services_.clear();
  // Engines may end in any order: unlink this one from the chain of those still alive, so
  // the current engine never becomes a freed one.
  gCurrent = saved == this ? previous_ : saved;
  for (Engine* e = gCurrent; e; e = e->previous_)
    if (e->previous_ == this) {
      e->previous_ = previous_;
      break;
    }
}

Engine& Engine::Current() {
  if (!gCurrent) {
    Log::Error("no engine exists");
    std::abort();
  }
  return *gCurrent;
}
Engine* Engine::CurrentOrNull() { return gCurrent; }

void Time::SetTimeScale(double s) {
  if (!(s >= 0.0) || s > 100.0) {
    Log::Warning("time scale out of range, ignored");
    return;
  }
  Engine::Current().time().timeScale = s;
}

// ---------------------------------------------------------------- entities

Entity* Engine::CreateEntity(std::string name, Entity* parent) {
  // Entities of a scene sit together in their pool, so a frame's walk of their transforms
  // reads memory in order.
  struct Made : Entity {
    Made(Engine& engine, std::string name) : Entity(engine, std::move(name)) {}
  };
  std::shared_ptr<Entity> e = MakePooled<Made>(*this, std::move(name));
  Entity* raw = e.get();
  if (parent) {
    raw->scene_ = parent->scene_;
    raw->parent_ = parent;
    raw->transform_->parent_ = parent->transform_;
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(e));
    // Made by a hook under an entity on its way out: it goes too, in a later round, rather
    // than being freed with its parent with its components still listed.
    if (parent->destroyPending_ && tearingDown_) MarkForDestroy(raw);
  } else {
    raw->scene_ = activeScene_.get();
    activeScene_->roots_.push_back(std::move(e));
  }
  return raw;
}

void Engine::RegisterComponent(Component* c) {
  uint32_t number;
  if (!freeNumbers_.empty()) {
    number = freeNumbers_.back();
    freeNumbers_.pop_back();
  } else {
    number = uint32_t(goneByNumber_.size());
    goneByNumber_.push_back(0);
  }
  c->listNumber_ = number;
  components_.push_back({c, number});
  ++componentsVersion_;
  for (auto& list : hookLists_) list.push_back({c, number});
  pendingStart_.push_back(c);
}

void Engine::DropDestroyed(std::vector<Listed>& list) {
  const uint8_t* gone = goneByNumber_.data();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [gone](const Listed& l) { return l.c == nullptr || gone[l.number]; }),
             list.end());
}

void Engine::DropDestroyed(std::vector<Component*>& list) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](Component* c) { return c == nullptr || c->destroyed_; }),
             list.end());
}

void Engine::ReleaseGoneNumbers() {
  // Only once no list holds them: a number taken again at once must not drop its new owner.
  for (uint32_t n : goneNumbers_) goneByNumber_[n] = 0;
  // With none free yet (a scene's first unloading), the list itself becomes the free one:
  // no second list of a whole scene's numbers to grow.
  if (freeNumbers_.empty()) freeNumbers_.swap(goneNumbers_);
  else freeNumbers_.insert(freeNumbers_.end(), goneNumbers_.begin(), goneNumbers_.end());
  goneNumbers_.clear();
}

void Engine::Awaken(Entity* root) {
  std::vector<Component*> fresh;
  std::function<void(Entity*)> collect = [&](Entity* e) {
    for (auto& c : e->components_)
      if (!c->created_) fresh.push_back(c.get());
    for (auto& ch : e->children_) collect(ch.get());
  };
  collect(root);
  for (Component* c : fresh) {
    c->created_ = true;
    c->OnCreate();
  }
  for (Component* c : fresh)
    if (c->IsActiveAndEnabled()) NotifyActiveChanged(c, true);
}

void Engine::NotifyActiveChanged(Component* c, bool nowActive) {
  if (!c->created_) return;
  if (nowActive && !c->enabledCalled_ && !c->destroyPending_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  } else if (!nowActive && c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void Engine::KeepAcrossScenes(Entity* entity) {
  if (!entity) return;
  Entity* root = entity->Root();
  if (root != entity) Log::Warning("KeepAcrossScenes works on roots; keeping '" + root->Name() + "'");
  if (root->scene_ == keptScene_.get()) return;
  auto& roots = root->scene_->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == root; });
  if (it == roots.end()) return;
  keptScene_->roots_.push_back(*it);
  roots.erase(it);
  root->SetSceneRecursive(keptScene_.get());
}

namespace {
Entity* FindIn(const std::vector<std::shared_ptr<Entity>>& list,
               const std::function<bool(const Entity&)>& match, bool includeInactive) {
  for (auto& e : list) {
    if (e->IsDestroyed()) continue;
    if (!includeInactive && !e->ActiveInHierarchy()) continue;
    if (match(*e)) return e.get();
    if (Entity* f = FindIn(e->Children(), match, includeInactive)) return f;
  }
  return nullptr;
}
void CollectIn(const std::vector<std::shared_ptr<Entity>>& list,
               const std::function<bool(const Entity&)>& match, std::vector<Entity*>& out) {
  for (auto& e : list) {
    if (e->IsDestroyed() || !e->ActiveInHierarchy()) continue;
    if (match(*e)) out.push_back(e.get());
    CollectIn(e->Children(), match, out);
  }
}
}  // namespace

Entity* Engine::Find(std::string_view name, bool includeInactive) const {
  // A path ("Canvas/MainPanel") starts at a root.
  size_t slash = name.find('/');
  std::string_view first = name.substr(0, slash);
  for (const Scene* s : {activeScene_.get(), keptScene_.get()}) {
    if (slash != std::string_view::npos) {
      for (auto& r : s->roots_)
        if (r->Name() == first && !r->IsDestroyed())
          if (Entity* e = r->Find(name.substr(slash + 1)))
            if (includeInactive || e->ActiveInHierarchy()) return e;
      continue;
    }
    if (Entity* e = FindIn(s->roots_, [&](const Entity& x) { return x.Name() == name; },
                           includeInactive))
      return e;
  }
  return nullptr;
}

Entity* Engine::FindWithTag(std::string_view tag) const {
  for (const Scene* s : {activeScene_.get(), keptScene_.get()})
    if (Entity* e = FindIn(s->roots_, [&](const Entity& x) { return x.Tag() == tag; }, false))
      return e;
  return nullptr;
}

std::vector<Entity*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<Entity*> out;
  for (const Scene* s : {activeScene_.get(), keptScene_.get()})
    CollectIn(s->roots_, [&](const Entity& x) { return x.Tag() == tag; }, out);
  return out;
}

void Engine::ForEachRoot(const std::function<void(Entity&)>& fn) const {
  for (const Scene* s : {activeScene_.get(), keptScene_.get()}) {
    auto roots = s->roots_;
    for (auto& r : roots) fn(*r);
  }
}

// ---------------------------------------------------------------- destruction

void Engine::MarkTree(Entity* e, std::vector<Component*>* order) {
  // Plain recursion (no std::function): a scene's teardown marks every root this way.
  e->destroyPending_ = true;
  for (auto& c : e->components_) {
    c->destroyPending_ = true;
    scheduler_->StopOwner(c.get(), c->scheduled_);
    scheduler_->CancelOwner(c.get(), c->scheduled_);
    if (order) order->push_back(c.get());
  }
  for (auto& ch : e->children_) MarkTree(ch.get(), order);
}

void Engine::AttachedToMarked(Entity* e, Component* c) {
  if (!tearingDown_) return;  // the end of the frame's walk of the tree still reaches it
  c->destroyPending_ = true;
  pendingDestroyEntities_.push_back(e->shared_from_this());
}

void Engine::MarkForDestroy(Entity* e) {
  if (!e || e->destroyPending_) return;
  MarkTree(e);
  pendingDestroyEntities_.push_back(e->shared_from_this());
}

void Engine::KeepMarkAfterReparent(Entity* e) {
  if (e && e->destroyPending_) pendingDestroyEntities_.push_back(e->shared_from_this());
}

void Engine::MarkForDestroy(Component* c) {
  if (!c || c->destroyPending_) return;
  std::shared_ptr<Component> owner = c->SharedFromThis();
  if (!owner) return;  // not on an entity (any more): nothing of it to destroy at the frame's end
  c->destroyPending_ = true;
  scheduler_->StopOwner(c, c->scheduled_);
  scheduler_->CancelOwner(c, c->scheduled_);
  pendingDestroyComponents_.push_back(std::move(owner));
}

void Engine::DestroyComponent(Component* c) {
  if (c->destroyed_) return;
  ++componentsVersion_;
  c->destroyPending_ = true;
  scheduler_->StopOwner(c, c->scheduled_);
  scheduler_->CancelOwner(c, c->scheduled_);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  if (c->created_) c->OnDestroy();
  c->destroyed_ = true;
  if (c->listNumber_ < goneByNumber_.size()) {
    goneByNumber_[c->listNumber_] = 1;
    goneNumbers_.push_back(c->listNumber_);
  }
  ++componentsVersion_;  // a look-up made by its OnDestroy may have kept it
}

namespace {
void CollectTree(Entity* x, std::vector<Entity*>& order) {
  order.push_back(x);
  for (size_t i = 0; i < x->ChildCount(); ++i) CollectTree(x->Child(i), order);
}
}  // namespace

void Engine::DestroyTree(Entity* e) {
  // Every component sees OnDisable and OnDestroy before any memory goes. The tree is listed
  // before the first hook runs: a hook that adds children does not add to this walk.
  if (e->children_.empty()) {  // most entities: nothing to list
    e->destroyPending_ = true;
    for (size_t i = 0; i < e->components_.size(); ++i) DestroyComponent(e->components_[i].get());
    return;
  }
  std::vector<Entity*> order;
  CollectTree(e, order);
  for (Entity* x : order) {
    x->destroyPending_ = true;
    for (size_t i = 0; i < x->components_.size(); ++i) DestroyComponent(x->components_[i].get());
  }
}

namespace {
void Unlink(Entity* e, std::vector<std::shared_ptr<Entity>>& from) {
  from.erase(std::remove_if(from.begin(), from.end(), [&](auto& p) { return p.get() == e; }),
             from.end());
}
}  // namespace

void Engine::UnlinkAll(const std::vector<std::shared_ptr<Entity>>& entities) {
  // Each list the entities leave (a parent's children, a scene's roots) is walked once:
  // one by one, a scene of N roots would be walked N times. When those leaving a list are
  // its first entries in order (a scene's roots at its unloading), they go in one cut,
  // without a second look at each entity. The marks are cleared by the caller as it lets
  // the entities go.
  auto& lists = unlinkLists_;
  lists.clear();
  for (auto& e : entities) {
    e->unlinking_ = true;
    auto* list = e->parent_ ? &e->parent_->children_ : e->scene_ ? &e->scene_->roots_ : nullptr;
    if (!list) continue;
    // Neighbours mostly leave the same list.
    if (lists.empty() || lists.back().list != list) lists.push_back({list, 0, true});
    UnlinkList& u = lists.back();
    if (u.inOrder && u.prefix < list->size() && (*list)[u.prefix].get() == e.get()) ++u.prefix;
    else u.inOrder = false;
  }
  std::sort(lists.begin(), lists.end(),
            [](const UnlinkList& a, const UnlinkList& b) { return a.list < b.list; });
  for (size_t i = 0; i < lists.size(); ++i) {
    auto* list = lists[i].list;
    bool inOrder = lists[i].inOrder;
    // The same list reached from apart: its leavers are not one run at its front.
    while (i + 1 < lists.size() && lists[i + 1].list == list) inOrder = false, ++i;
    if (inOrder) {
      list->erase(list->begin(), list->begin() + long(lists[i].prefix));
      continue;
    }
    list->erase(std::remove_if(list->begin(), list->end(), [](auto& p) { return p->unlinking_; }),
                list->end());
  }
}

void Engine::DestroyPending(bool outOfLists) {
  ++tearingDown_;
  // Several rounds: OnDestroy may destroy more.
  for (int round = 0; round < 8; ++round) {
    if (pendingDestroyEntities_.empty() && pendingDestroyComponents_.empty()) break;
    auto entities = std::move(pendingDestroyEntities_);
    auto comps = std::move(pendingDestroyComponents_);
    pendingDestroyEntities_.clear();
    pendingDestroyComponents_.clear();
    for (auto& c : comps) DestroyComponent(c.get());
    const bool unloading = round == 0 && outOfLists;
    if (unloading) {
      // The scene's components in tree order, as listed when it was marked (last first).
      // What hooks add on the way is marked and goes in a later round.
      for (size_t i = unloadOrder_.size(); i-- > 0;) DestroyComponent(unloadOrder_[i]);
      unloadOrder_.clear();
    } else {
      for (auto& e : entities) DestroyTree(e.get());
    }
    DropDestroyed(components_);
    DropDestroyed(pendingStart_);
    for (auto& list : hookLists_) DropDestroyed(list);
    ReleaseGoneNumbers();
    scheduler_->Sweep();
    for (auto& c : comps) {
      auto& list = c->entity_->components_;
      list.erase(std::remove(list.begin(), list.end(), c), list.end());
    }
    // Roots taken out of their scene before their hooks ran are in no list: one a hook moved
    // under a live parent (or back among the roots) was marked again and leaves in a later
    // round; one moved under another dying entity goes with it.
    if (!unloading) UnlinkAll(entities);
    // The last owners go here: the components destroyed on their own first, then the
    // entities in order (a scene's roots last first: the walk of their hooks ended there,
    // so what it touched last is still in the cache).
    comps.clear();
    if (unloading) {
      for (size_t i = entities.size(); i-- > 0;) entities[i].reset();
    } else {
      for (auto& e : entities) {
        e->unlinking_ = false;
        e.reset();
      }
    }
    keptUntilRoundEnd_.clear();
  }
  --tearingDown_;
}

void Engine::DestroyNow(Entity* e) {
  if (!e) return;
  std::shared_ptr<Entity> keep = e->shared_from_this();
  DestroyTree(e);
  // Marks on anything in this tree are done with: left in place they would reach a freed
  // parent or entity at the end of the frame.
  auto inTree = [e](const Entity* x) {
    for (; x; x = x->parent_)
      if (x == e) return true;
    return false;
  };
  pendingDestroyEntities_.erase(
      std::remove_if(pendingDestroyEntities_.begin(), pendingDestroyEntities_.end(),
                     [&](auto& p) { return inTree(p.get()); }),
      pendingDestroyEntities_.end());
  pendingDestroyComponents_.erase(
      std::remove_if(pendingDestroyComponents_.begin(), pendingDestroyComponents_.end(),
                     [&](auto& c) { return inTree(c->entity_); }),
      pendingDestroyComponents_.end());
  for (auto& l : components_)
    if (l.c && goneByNumber_[l.number]) l.c = nullptr, componentHoles_ = true;
  for (auto& c : pendingStart_)
    if (c && c->destroyed_) c = nullptr;
  for (auto& list : hookLists_)
    for (auto& l : list)
      if (l.c && goneByNumber_[l.number]) l.c = nullptr;
  ReleaseGoneNumbers();
  scheduler_->Sweep();
  if (tearingDown_) keptUntilRoundEnd_.push_back(keep);
  if (e->parent_) Unlink(e, e->parent_->children_);
  else if (e->scene_) Unlink(e, e->scene_->roots_);
}

// ---------------------------------------------------------------- scenes

void Engine::SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

int Engine::BuildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return int(i);
  return -1;
}

bool Engine::LoadScene(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("scene '" + name + "' is not in the build list; staying in '" +
               activeScene_->Name() + "'");
    return false;
  }
  pendingSceneIndex_ = index;
  return true;
}

bool Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
    Log::Error("scene build position " + std::to_string(buildIndex) +
               " is not in the build list; staying in '" + activeScene_->Name() + "'");
    return false;
  }
  pendingSceneIndex_ = buildIndex;
  return true;
}

void Engine::UnloadActiveScene() {
  sceneUnloading_.Invoke(*activeScene_);
  // Roots that hooks make on the way belong to the scene that is going: they go as well, or
  // the scene's end would free them with their components still in the engine's lists.
  auto& roots = activeScene_->roots_;
  for (int pass = 0; pass < 8 && !roots.empty(); ++pass) {
    // Marking runs no hook, so the roots cannot change under these walks.
    if (!pendingDestroyEntities_.empty()) {  // destroys already waiting go first, as asked
      pendingDestroyEntities_.reserve(pendingDestroyEntities_.size() + roots.size());
      for (size_t i = 0; i < roots.size(); ++i) MarkForDestroy(roots[i].get());
      DestroyPending();
      continue;
    }
    // The whole list of roots becomes the list to destroy, in its order: no count of each
    // entity's owners goes up here and down again at the unlinking, and no entity is read a
    // second time to leave the list.
    // Marked last root first, so the walk of the hooks, which goes first root first, starts
    // on what the marking touched last; each root's components are listed in reverse, so
    // the whole list is the hook order backwards.
    // Sized once for every component there is: grown by doubling, a big scene's list was
    // copied again and again, each time into memory the system had yet to hand out.
    unloadOrder_.clear();
    unloadOrder_.reserve(components_.size());
    goneNumbers_.reserve(goneNumbers_.size() + components_.size());
    for (size_t i = roots.size(); i-- > 0;) {
      size_t from = unloadOrder_.size();
      MarkTree(roots[i].get(), &unloadOrder_);
      std::reverse(unloadOrder_.begin() + long(from), unloadOrder_.end());
    }
    pendingDestroyEntities_.swap(roots);
    DestroyPending(/*outOfLists=*/true);
  }
  if (!roots.empty())
    Log::Error("scene '" + activeScene_->Name() + "': its hooks kept making entities while it " +
               "unloaded; the last " + std::to_string(roots.size()) + " move to the next scene");
}

void Engine::ApplyPendingSceneLoad() {
  // From inside a frame (a hook, a routine) or a scene-loaded listener the load waits for
  // the end of the frame: tearing the scene down under the frame's loops would free what
  // they are walking.
  if (pendingSceneIndex_ < 0 || inFrame_ || applyingScene_) return;
  applyingScene_ = true;
  int index = pendingSceneIndex_;
  pendingSceneIndex_ = -1;
  UnloadActiveScene();
  std::vector<std::shared_ptr<Entity>> leftover = std::move(activeScene_->roots_);
  activeScene_ = std::make_unique<Scene>(*this, buildList_[size_t(index)], index);
  for (auto& e : leftover) {
    e->SetSceneRecursive(activeScene_.get());
    activeScene_->roots_.push_back(std::move(e));
  }
  if (sceneBuilder_ && !sceneBuilder_(*activeScene_))
    Log::Error("scene '" + activeScene_->Name() + "' could not be built; it stays empty");
  sceneLoaded_.Invoke(*activeScene_);
  applyingScene_ = false;
}

// ---------------------------------------------------------------- stages

Engine::HookId Engine::AddStageHook(Stage stage, std::function<void()> fn) {
  HookId id = nextHookId_++;
  stageHooks_[size_t(stage)].push_back({id, std::move(fn)});
  return id;
}

void Engine::RemoveStageHook(HookId id) {
  for (auto& list : stageHooks_)
    for (auto& h : list)
      if (h.id == id) h.fn = nullptr;
}

void Engine::RunStage(Stage stage) {
  auto& list = stageHooks_[size_t(stage)];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].fn) list[i].fn();
}

// ---------------------------------------------------------------- routines and delayed calls

RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return 0;
  if (owner && (owner->destroyPending_ || !owner->entity().ActiveInHierarchy())) {
    Log::Warning("routine not started: its owner is inactive or destroyed");
    return 0;
  }
  if (owner) owner->scheduled_ = true;
  auto state = std::make_unique<RoutineState>();
  RoutineState* s = state.get();
  s->id = scheduler_->nextId++;
  s->owner = owner;
  s->root = routine.Release();
  s->root.promise().state = s;
  s->leaf = s->root;
  scheduler_->routines.push_back(std::move(state));
  RoutineId id = s->id;
  Scheduler::Resume(*s);
  return id;
}

void Engine::StopRoutine(Component* owner, RoutineId id) {
  for (auto& s : scheduler_->routines)
    if (s->id == id && s->owner == owner) s->stopped = true;
}

void Engine::StopAllRoutines(Component* owner) {
  if (owner) scheduler_->StopOwner(owner, owner->scheduled_);
}

InvokeId Engine::AddInvoke(Component* owner, std::function<void()> fn, double seconds,
                           double repeat) {
  InvokeId id = scheduler_->nextId++;
  if (owner) owner->scheduled_ = true;
  scheduler_->invokes.push_back(
      {id, owner, std::move(fn), time_.time + std::max(0.0, seconds), repeat, time_.frameCount});
  return id;
}

void Engine::CancelInvoke(Component* owner, InvokeId id) {
  for (auto& i : scheduler_->invokes)
    if (i.id == id && i.owner == owner) i.cancelled = true;
}

void Engine::CancelAllInvokes(Component* owner) {
  if (owner) scheduler_->CancelOwner(owner, owner->scheduled_);
}

bool Engine::HasInvokes(const Component* owner) const {
  for (auto& i : scheduler_->invokes)
    if (i.owner == owner && !i.cancelled) return true;
  return false;
}

// ---------------------------------------------------------------- the frame

void Engine::RunPendingStarts() {
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c || c->destroyPending_ || c->started_ || !c->created_ || !c->IsActiveAndEnabled())
      continue;
    c->started_ = true;
    c->OnStart();
  }
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](Component* c) { return !c || c->started_; }),
                      pendingStart_.end());
}

void Engine::ForEachLive(HookList which, void (Component::*hook)(), bool Component::*skip) {
  // The walk closes up the list as it goes: entries nulled (destroyed at once) or marked as
  // without this hook drop out. Everything it reads sits in the component itself.
  auto& list = hookLists_[which];
  const size_t n = list.size();  // components added now wait for the next frame
  size_t kept = 0;
  // Components of one type lie in a row in their pool, but a list mixes types and scenes:
  // ask for the ones a few places ahead (their flags, their transform) while this one runs,
  // or a step of the walk may wait on memory.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      if (Component* ahead = list[i + kAhead].c) __builtin_prefetch(ahead);
      if (Component* near = list[i + kAhead / 2].c) __builtin_prefetch(near->transform_);
    }
    const Listed l = list[i];
    Component* c = l.c;
    if (!c || c->*skip) continue;
    list[kept++] = l;
    if (c->started_ && !c->destroyPending_ && c->enabled_ && c->hierarchyActive_) (c->*hook)();
  }
  list.erase(list.begin() + long(kept), list.begin() + long(n));
}

void Engine::RunFixedSteps() {
  // At most a third of a second of steps a frame, whatever the time scale: a slow frame
  // must not be followed by an ever longer one.
  time_.accumulator += std::min(time_.deltaTime, time_.maximumDeltaTime);
  const double frameDelta = time_.deltaTime;
  while (time_.accumulator + 1e-9 >= time_.fixedDeltaTime) {
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    ForEachLive(kFixedHooks, &Component::OnFixedUpdate, &Component::noFixedUpdate_);
    RunStage(Stage::PhysicsStep);
    time_.fixedTime += time_.fixedDeltaTime;
    time_.accumulator -= time_.fixedDeltaTime;
    time_.inFixedStep = false;
  }
  if (time_.accumulator < 0) time_.accumulator = 0;
  time_.deltaTime = frameDelta;
}

void Engine::Frame(double realDeltaSeconds) {
  Engine* saved = gCurrent;
  gCurrent = this;
  // NaN and negative frame times count as no time at all.
  double dt = realDeltaSeconds >= 0.0 ? std::min(realDeltaSeconds, time_.maximumDeltaTime) : 0.0;
  inFrame_ = true;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;
  ++time_.frameCount;

  RunStage(Stage::Messages);
  RunStage(Stage::Input);
  RunStage(Stage::BeforeFixedSteps);
  RunPendingStarts();
  RunFixedSteps();
  RunStage(Stage::AfterFixedSteps);
  RunPendingStarts();
  ForEachLive(kUpdateHooks, &Component::OnUpdate, &Component::noUpdate_);

  // Routines waiting on frames, seconds or predicates.
  auto& sched = *scheduler_;
  const long long frame = time_.frameCount;
  ++sched.walking;
  for (size_t i = 0; i < sched.routines.size(); ++i) {
    RoutineState& s = *sched.routines[i];
    if (s.done || s.stopped || s.setFrame >= frame) continue;
    bool ready = false;
    switch (s.kind) {
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Seconds: ready = time_.time + 1e-9 >= s.until; break;
      case WaitKind::RealSeconds: ready = time_.unscaledTime + 1e-9 >= s.until; break;
      case WaitKind::Until: ready = !s.predicate || s.predicate(); break;
      default: break;
    }
    if (ready && !s.stopped) Scheduler::Resume(*sched.routines[i]);
  }
  // Delayed calls (a call may add more; those wait for a later frame).
  for (size_t i = 0; i < sched.invokes.size(); ++i) {
    auto& inv = sched.invokes[i];
    if (inv.cancelled || inv.setFrame >= frame || time_.time + 1e-9 < inv.at) continue;
    // A copy, as the call may add delayed calls and move the list; a one-shot call's own
    // function is moved out instead, which spares the copy's allocation.
    std::function<void()> fn = inv.repeat > 0 ? inv.fn : std::move(inv.fn);
    if (inv.repeat > 0) {
      inv.at += inv.repeat;
      inv.setFrame = frame;
    } else {
      inv.cancelled = true;
    }
    fn();
  }
  --sched.walking;
  sched.Sweep();

  RunStage(Stage::AfterUpdate);
  ForEachLive(kLateHooks, &Component::OnLateUpdate, &Component::noLateUpdate_);
  RunStage(Stage::AfterLateUpdate);
  RunStage(Stage::Draw);
  EndFrame();
  gCurrent = saved;
}

void Engine::EndFrame() {
  RunStage(Stage::EndOfFrame);
  auto& sched = *scheduler_;
  sched.endOfFrame.clear();
  for (auto& s : sched.routines)
    if (!s->done && !s->stopped && s->kind == WaitKind::EndOfFrame) sched.endOfFrame.push_back(s.get());
  ++sched.walking;
  for (RoutineState* s : sched.endOfFrame)
    if (!s->done && !s->stopped) Scheduler::Resume(*s);
  --sched.walking;
  sched.Sweep();
  DestroyPending();
  if (componentHoles_) {
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [](const Listed& l) { return l.c == nullptr; }),
                      components_.end());
    componentHoles_ = false;
  }
  inFrame_ = false;
  ApplyPendingSceneLoad();
}

}  // namespace km
