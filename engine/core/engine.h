#pragma once
// The engine instance: entities and their components, the frame, time, scenes, routines,
// delayed calls and the services other modules keep per engine.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/entity.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"

namespace km {

struct TimeState {
  double deltaTime = 0;          // scaled frame time (the step inside physics steps)
  double unscaledDeltaTime = 0;  // real frame time
  double timeScale = 1;
  double fixedDeltaTime = 0.02;
  double maximumDeltaTime = 1.0 / 3.0;
  double time = 0;           // scaled time since start
  double unscaledTime = 0;   // real time since start
  double fixedTime = 0;      // scaled time of the physics steps run
  double accumulator = 0;    // scaled time not yet stepped
  // How far the frame has gone into the next step, in [0, 1] (accumulator / fixed step).
  double StepFraction() const {
    double f = fixedDeltaTime > 0 ? accumulator / fixedDeltaTime : 0;
    return f < 0 ? 0 : f > 1 ? 1 : f;
  }
  long long frameCount = 0;
  bool inFixedStep = false;
};

// Frame stages where modules outside core plug in (see docs/architecture.md).
enum class Stage {
  Messages,         // 1: native-side messages
  Input,            // 2: input and UI events
  BeforeFixedSteps, // 3: before the first pending OnStart: bodies back to their simulated pose
  PhysicsStep,      // 3: after OnFixedUpdate, once per physics step: world step, callbacks
  AfterFixedSteps,  // 3: after the last step: drawn poses blended by the step fraction
  AfterUpdate,      // 4: after routines and delayed calls: tweens
  AfterLateUpdate,  // 5: after OnLateUpdate: layout
  Draw,             // 6
  EndOfFrame,       // 7: before the end-of-frame routines
  Count
};

// Base of per-engine services; destroyed after every entity, in reverse order of creation.
class Service {
 public:
  virtual ~Service() = default;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine in use (the last one made that still lives).
  static Engine& Current();
  static Engine* CurrentOrNull();

  // One frame of `realDeltaSeconds` of real time.
  void Frame(double realDeltaSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  // ---- entities
  Entity* CreateEntity(std::string name, Entity* parent = nullptr);
  // Runs OnCreate, then OnEnable when active, for components attached without hooks.
  void Awaken(Entity* root);
  void KeepAcrossScenes(Entity* entity);
  // Active entities only unless `includeInactive`.
  Entity* Find(std::string_view name, bool includeInactive = false) const;
  Entity* FindWithTag(std::string_view tag) const;
  std::vector<Entity*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
  }
  // The same into a kept list (no allocation once it is big enough: the drawing, per frame).
  // The components of each type asked for are kept between calls until a component is made
  // or destroyed, so a frame's look-ups cost what they find, not a cast of every component.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    TypeCache& cache = typeCaches_[std::type_index(typeid(T))];
    if (cache.version != componentsVersion_) {
      cache.found.clear();
      for (const Listed& l : components_)
        if (l.c && !l.c->destroyed_)
          if (auto* t = dynamic_cast<T*>(l.c)) cache.found.push_back({l.c, t});
      cache.version = componentsVersion_;
    }
    for (const auto& [c, t] : cache.found)
      if (!c->destroyPending_ && (includeInactive || c->IsActiveAndEnabled()))
        out.push_back(static_cast<T*>(t));
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const Listed& l : components_)
      if (Component* c = l.c; c && !c->destroyPending_ && (includeInactive || c->IsActiveAndEnabled()))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  void ForEachRoot(const std::function<void(Entity&)>& fn) const;
  size_t ComponentCount() const { return components_.size(); }

  // ---- scenes
  void SetBuildList(std::vector<std::string> names);
  const std::vector<std::string>& BuildList() const { return buildList_; }
  int BuildIndexOf(const std::string& name) const;
  // Fills a freshly made scene with its content; false (with a logged error) on failure.
  using SceneBuilder = std::function<bool(Scene&)>;
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  // Single mode, applied at the end of the frame. False (logged) when not in the build list.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Applies a requested load now (boot, tests); inside a frame it waits for the frame's end.
  void ApplyPendingSceneLoad();
  Scene& ActiveScene() { return *activeScene_; }
  Scene& KeptScene() { return *keptScene_; }
  Event<Scene&>& SceneLoaded() { return sceneLoaded_; }
  // Before the active scene's entities are destroyed (a scene load, the engine's end):
  // services drop what they hold of the whole scene at once.
  Event<Scene&>& SceneUnloading() { return sceneUnloading_; }

  // ---- frame stages
  using HookId = uint64_t;
  HookId AddStageHook(Stage stage, std::function<void()> fn);
  void RemoveStageHook(HookId id);

  // ---- services
  template <class T>
  T* GetService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T, class... Args>
  T& EmplaceService(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = s.get();
    services_[std::type_index(typeid(T))] = raw;
    serviceTypes_.push_back(std::type_index(typeid(T)));
    serviceOrder_.push_back(std::move(s));
    return *raw;
  }
  template <class T>
  T& Service() {
    if (auto* s = GetService<T>()) return *s;
    return EmplaceService<T>();
  }

  // ---- quitting
  void RequestQuit(int code = 0) { quitRequested_ = true, quitCode_ = code; }
  bool QuitRequested() const { return quitRequested_; }
  int QuitCode() const { return quitCode_; }

  // ---- used by Entity, Component and routines
  void RegisterComponent(Component* c);
  void MarkForDestroy(Entity* e);
  void MarkForDestroy(Component* c);
  void DestroyNow(Entity* e);
  // An entity marked with a parent it has now left is destroyed on its own.
  void KeepMarkAfterReparent(Entity* e);
  // While marked entities are being destroyed (their hooks run, their memory goes), what a
  // hook adds to one of them goes as well, in a later round: a component attached to it, a
  // child made under it, an entity moved under it.
  bool TearingDown() const { return tearingDown_ > 0; }
  void AttachedToMarked(Entity* e, Component* c);
  RoutineId StartRoutine(Component* owner, Routine routine);
  void StopRoutine(Component* owner, RoutineId id);
  void StopAllRoutines(Component* owner);
  InvokeId AddInvoke(Component* owner, std::function<void()> fn, double seconds, double repeat);
  void CancelInvoke(Component* owner, InvokeId id);
  void CancelAllInvokes(Component* owner);
  bool HasInvokes(const Component* owner) const;
  // Calls OnEnable/OnDisable for a component whose active-and-enabled state changed.
  void NotifyActiveChanged(Component* c, bool nowActive);
  struct Scheduler;

 private:
  void RunStage(Stage stage);
  void RunPendingStarts();
  void RunFixedSteps();
  enum HookList { kFixedHooks, kUpdateHooks, kLateHooks, kHookLists };
  void ForEachLive(HookList list, void (Component::*hook)(), bool Component::*skip);
  // An entry of the engine's lists of components: the component and its number, by which a
  // list drops the destroyed ones without reading each component (a scene's unloading would
  // otherwise read every component once per list).
  struct Listed {
    Component* c;
    uint32_t number;
  };
  void DropDestroyed(std::vector<Listed>& list);
  void DropDestroyed(std::vector<Component*>& list);
  // The numbers of the components destroyed since the lists last dropped them, free again.
  void ReleaseGoneNumbers();
  // Marks the tree; with `order`, lists its components there in hook order (the entity's,
  // then each child's tree).
  void MarkTree(Entity* e, std::vector<Component*>* order = nullptr);
  void EndFrame();
  // `outOfLists`: the first round's entities have already left their parent's or scene's
  // list (a scene's roots at its unloading), so that round unlinks nothing.
  void DestroyPending(bool outOfLists = false);
  void DestroyTree(Entity* e);
  void UnlinkAll(const std::vector<std::shared_ptr<Entity>>& entities);
  void DestroyComponent(Component* c);
  void UnloadActiveScene();

  TimeState time_;
  std::vector<Listed> components_;
  // Grows whenever a component is made or destroyed: the kept look-ups by type are then
  // made again.
  uint64_t componentsVersion_ = 1;
  struct TypeCache {
    uint64_t version = 0;
    std::vector<std::pair<Component*, void*>> found;  // the component, as the type asked for
  };
  mutable std::unordered_map<std::type_index, TypeCache> typeCaches_;
  // Per hook, the components that may have it: one without it leaves the list once the
  // base hook has marked it, so a frame walks only what it calls, not every component.
  std::vector<Listed> hookLists_[kHookLists];
  // By component number: 1 from a component's destruction until the lists have dropped it
  // (one byte each, so the lists' clean-up reads a small array, not the components).
  std::vector<uint8_t> goneByNumber_;
  std::vector<uint32_t> goneNumbers_;  // those marked in goneByNumber_
  std::vector<uint32_t> freeNumbers_;
  bool componentHoles_ = false;  // components_ holds entries nulled by DestroyNow
  std::vector<Component*> pendingStart_;
  std::vector<std::shared_ptr<Entity>> pendingDestroyEntities_;
  // The unloading scene's components, listed as it is marked, last first: the walk of their
  // hooks then reads the components, not every entity again.
  std::vector<Component*> unloadOrder_;
  // Entities destroyed at once by a hook during a teardown round: kept until the round ends,
  // as its walks may still reach them.
  std::vector<std::shared_ptr<Entity>> keptUntilRoundEnd_;
  int tearingDown_ = 0;
  std::vector<std::shared_ptr<Component>> pendingDestroyComponents_;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> keptScene_;
  std::vector<std::string> buildList_;
  SceneBuilder sceneBuilder_;
  int pendingSceneIndex_ = -1;
  Event<Scene&> sceneLoaded_;
  Event<Scene&> sceneUnloading_;
  struct UnlinkList {
    std::vector<std::shared_ptr<Entity>>* list;
    size_t prefix;  // how many of its first entries leave, in order
    bool inOrder;   // every entity leaving it is among those
  };
  std::vector<UnlinkList> unlinkLists_;  // scratch of UnlinkAll
  struct StageHook {
    HookId id;
    std::function<void()> fn;
  };
  std::vector<StageHook> stageHooks_[size_t(Stage::Count)];
  HookId nextHookId_ = 1;
  std::unique_ptr<Scheduler> scheduler_;
  std::map<std::type_index, void*> services_;
  std::vector<std::unique_ptr<km::Service>> serviceOrder_;
  std::vector<std::type_index> serviceTypes_;  // the key of each entry of serviceOrder_
  bool quitRequested_ = false;
  int quitCode_ = 0;
  bool destroyingAll_ = false;
  bool inFrame_ = false;        // between the start of Frame and its scene-load step
  bool applyingScene_ = false;  // inside ApplyPendingSceneLoad
  Engine* previous_ = nullptr;
};

// The time of the current engine.
struct Time {
  static double deltaTime() { return Engine::Current().time().deltaTime; }
  static double unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
  static double fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
  static double timeScale() { return Engine::Current().time().timeScale; }
  static void SetTimeScale(double s);
  static double time() { return Engine::Current().time().time; }
  static double unscaledTime() { return Engine::Current().time().unscaledTime; }
  static double realtimeSinceStartup() { return Engine::Current().time().unscaledTime; }
  static long long frameCount() { return Engine::Current().time().frameCount; }
};

}  // namespace km
