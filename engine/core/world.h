#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/task.h"

namespace cf {

// Steps of one frame, in order. Engine layers hook into the ones they own.
enum class FramePhase {
  Scenes,   // asynchronous scene loads and unloads progress and complete
  Input,    // touches, gestures, UI pointer events
  Physics,  // contacts gathered and delivered
  Update,   // Start for new components, then Update
  Tasks,    // frame tasks waiting for the next frame or a time
  Tweens,
  LateUpdate,
  Render,
  EndOfFrame,  // frame tasks waiting for the end of the frame
  Destroy,     // deferred destruction
};

struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  double time = 0;
  double unscaledTime = 0;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  long frameCount = 0;
};

// Something an engine layer keeps per world (physics scene, tween manager...).
class WorldModule {
 public:
  virtual ~WorldModule() = default;
};

// The host: owns every object, runs the frame loop and the lifecycle.
// One world is current at a time; the static helpers (Time, Random,
// Instantiate, Destroy, FindObjectsOfType, Screen, PlayerPrefs, the game's
// service slots) act on it. A world owns everything of its run: two worlds in
// one process never see each other's state.
//
// The current world belongs to the thread that made it current (the main
// thread). Another thread sees none, so work handed to a thread must be given
// what it needs explicitly.
class World {
 public:
  explicit World(std::uint64_t seed = 1);
  ~World();
  World(const World&) = delete;

  // Throws std::logic_error when no world is current on this thread.
  static World& Current() {
    if (!current_) NoCurrentWorld();
    return *current_;
  }
  static World* CurrentOrNull() { return current_; }
  void MakeCurrent() { current_ = this; }

  // Instance ids of the objects made while this world is current, from 1 in
  // every world, so a run numbers its objects the same way each time.
  int TakeObjectId() { return nextObjectId_++; }

  // Runs one frame with this much real time elapsed (seconds).
  void Tick(float realDeltaSeconds);

  TimeState& time() { return time_; }
  Rng& random() { return rng_; }
  SceneManager& scenes() { return *scenes_; }

  GameObject* CreateGameObject(std::string name, Scene* scene = nullptr);
  void Destroy(Object* obj, float delaySeconds = 0);
  void DestroyImmediate(Object* obj);

  // Lifecycle is deferred for objects made between BeginBuild and the
  // matching EndBuild (scene builders, templates); EndBuild wakes them in
  // execution order.
  void BeginBuild();
  void EndBuild();
  bool building() const { return buildDepth_ > 0; }

  // Bumped when an object is made, moved in the hierarchy or (de)activated;
  // layers keyed on structure (the UI layout) skip work while it stands still.
  std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void TouchHierarchy() { ++hierarchyVersion_; }
  // Moves with the hierarchy version and also when a component is added,
  // enabled, disabled or destroyed: caches of what sits on and above an object
  // (the UI's canvas groups and root canvases) are kept until it moves.
  std::uint64_t structureVersion() const { return hierarchyVersion_ + componentVersion_; }

  // Engine layers: hooks run at their phase in ascending order.
  using HookId = std::uint64_t;
  HookId AddHook(FramePhase phase, std::function<void()> fn, int order = 0);
  void RemoveHook(HookId id);

  template <typename T>
  T& Module() {
    const std::size_t slot = ModuleSlot<T>();
    if (slot < fastModules_.size() && fastModules_[slot]) return *static_cast<T*>(fastModules_[slot]);
    return MakeModule<T>(slot);
  }
  template <typename T>
  T* FindModule() {
    const std::size_t slot = ModuleSlot<T>();
    if (slot < fastModules_.size() && fastModules_[slot]) return static_cast<T*>(fastModules_[slot]);
    return FindModuleSlowly<T>();
  }

  // Application events.
  void Pause(bool paused);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Sends OnApplicationQuit to every awake component, then destroys everything.
  void Quit();
  bool hasQuit() const { return quit_; }

  // Every live object (in creation order is not guaranteed).
  std::size_t objectCount() const { return objects_.size(); }
  std::size_t componentCount() const;

  // Searches over loaded scenes, scene then root then depth-first order.
  // The answer is kept until the structure moves or a scene is loaded,
  // unloaded or an object kept across loads: nothing else changes it.
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    Found& kept = found_[{&kFoundTag<T>, includeInactive}];
    if (const std::uint64_t version = structureVersion() + searchVersion_; !kept.known || kept.version != version) {
      kept.objects.clear();
      for (Scene* s : scenes_->SearchOrder())
        for (GameObject* r : s->GetRootGameObjects())
          for (T* t : r->GetComponentsInChildren<T>(includeInactive)) kept.objects.push_back(t);
      kept.version = version;
      kept.known = true;
    }
    std::vector<T*> out;
    out.reserve(kept.objects.size());
    for (void* o : kept.objects) out.push_back(static_cast<T*>(o));
    return out;
  }
  // Which scenes are searched, and in what order, moved.
  void TouchSearch() { ++searchVersion_; }
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) {
    for (Scene* s : scenes_->SearchOrder())
      for (GameObject* r : s->GetRootGameObjects())
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  // Frame tasks.
  Coroutine StartTask(Component* owner, Task task);
  void StopTask(const Coroutine& c);
  void StopTasksOf(Component* owner);
  std::size_t runningTaskCount() const { return tasks_.size(); }

  // Calls fn, turning an exception into an error line (the frame goes on).
  template <typename Fn>
  void Guard(const char* what, Fn&& fn);

  // Internal: used by GameObject/Component/Transform.
  void OnComponentAdded(Component* c);
  void OnActiveChanged(GameObject* go, bool nowActive);
  void OnEnabledChanged(Component* c);
  void SuspendTask(Task::Handle h, WaitKind kind, double seconds, std::function<bool()> until);

 private:
  friend class SceneManager;
  void RunPhase(FramePhase p);
  void RunAwake(Component* c);
  void WakeAll(std::vector<Component*>& comps);
  void RunUpdate();
  void RunLateUpdate();
  void MergePending();
  void ResumeTasks(bool endOfFrame);
  void Resume(TaskState* t);
  void FinishTask(TaskState* t);
  void ProcessDestroyQueue();
  void DestroyGameObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void Unregister(Component* c);
  void CompactBehaviours();
  // Per-frame dispatch lists: the runnable components whose class defines the step.
  void Refresh(Component* c);
  void RunList(int which);
  void SweepLists();
  void Free(GameObject* go);
  void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);

  TimeState time_;
  Rng rng_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  // Components in (execution order, creation) order; destroyed ones are dropped at the end of the frame.
  std::vector<Component*> behaviours_;
  std::size_t deadBehaviours_ = 0;
  struct PhaseList {
    std::vector<Component*> items;  // (execution order, creation) order, like behaviours_
    std::size_t pos = 0;            // the one being called while walking
    bool walking = false;
  };
  PhaseList lists_[2];
  bool listsStale_ = false;
  std::uint64_t hierarchyVersion_ = 0;
  std::uint64_t componentVersion_ = 0;
  std::uint64_t searchVersion_ = 0;
  template <typename T>
  static inline const char kFoundTag = 0;
  struct Found {
    bool known = false;
    std::uint64_t version = 0;
    std::vector<void*> objects;  // T*
  };
  std::map<std::pair<const void*, bool>, Found> found_;
  std::vector<Component*> pendingAdd_;
  std::vector<Component*> pendingStart_;
  // Set when one in pendingStart_ may have become able to start.
  bool startsDue_ = false;
  std::uint64_t nextSeq_ = 1;

  struct DelayedDestroy {
    std::shared_ptr<ObjectLife> life;
    double at;
  };
  std::vector<std::shared_ptr<ObjectLife>> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroy_;

  int buildDepth_ = 0;
  std::vector<GameObject*> builtObjects_;
  std::vector<Component*> builtComponents_;

  struct Hook {
    HookId id;
    int order;
    std::function<void()> fn;
  };
  // Each phase's hooks, replaced whole when one is added or removed: a phase
  // being run keeps walking the list it started with, without a copy a frame.
  // A list replaced while hooks run waits in retiredHooks_ until the walks end.
  static constexpr std::size_t kPhaseCount = static_cast<std::size_t>(FramePhase::Destroy) + 1;
  std::shared_ptr<const std::vector<Hook>> hooks_[kPhaseCount];
  std::vector<std::shared_ptr<const std::vector<Hook>>> retiredHooks_;
  int hookWalks_ = 0;
  void ReplaceHooks(std::size_t phase, std::shared_ptr<const std::vector<Hook>> list);
  HookId nextHook_ = 1;

  std::map<std::type_index, std::unique_ptr<WorldModule>> modules_;
  std::vector<std::type_index> moduleOrder_;
  // Service slots and per-world values are read every frame by every monster:
  // each module type gets a process-wide index into this table, so a lookup is
  // one vector read instead of a map search over type names.
  static std::size_t NextModuleSlot();
  template <typename T>
  static std::size_t ModuleSlot() {
    static const std::size_t slot = NextModuleSlot();
    return slot;
  }
  std::vector<WorldModule*> fastModules_;
  // Not found in the table: looked up by type, or made (rare, kept out of the
  // callers' code so the table read inlines).
  template <typename T>
  [[gnu::noinline]] T& MakeModule(std::size_t slot) {
    auto it = modules_.find(typeid(T));
    if (it != modules_.end()) return *static_cast<T*>(it->second.get());
    auto m = std::make_unique<T>(*this);
    T& ref = *m;
    modules_.emplace(typeid(T), std::move(m));
    moduleOrder_.push_back(typeid(T));
    if (!tearingDown_) {
      if (fastModules_.size() <= slot) fastModules_.resize(slot + 1, nullptr);
      fastModules_[slot] = &ref;
    }
    return ref;
  }
  template <typename T>
  [[gnu::noinline]] T* FindModuleSlowly() {
    auto it = modules_.find(typeid(T));
    return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  bool tearingDown_ = false;
  int nextObjectId_ = 1;

  std::vector<std::shared_ptr<TaskState>> tasks_;
  // Ended tasks leave tasks_ only when no walk over it is under way.
  int taskWalks_ = 0;
  bool tasksEnded_ = false;

  bool quitRequested_ = false;
  bool quit_ = false;
  World* previous_ = nullptr;
  // Per thread: a worker thread never reaches the main thread's world by accident.
  static inline thread_local World* current_ = nullptr;
  [[noreturn]] static void NoCurrentWorld();
};

void LogCallbackError(const char* what, const char* message);

template <typename Fn>
void World::Guard(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogCallbackError(what, e.what());
  }
}

// Time of the current world, with the names game code uses.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
float unscaledTime();
double timeAsDouble();
double unscaledTimeAsDouble();
float timeScale();
void SetTimeScale(float s);
long frameCount();
}  // namespace Time

// Static helpers on the current world.
void Destroy(Object* obj, float delaySeconds = 0);
template <typename T>
void Destroy(const Ref<T>& r, float delaySeconds = 0) {
  if (T* p = r.get()) Destroy(static_cast<Object*>(p), delaySeconds);
}
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(GameObject* go);
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Current().FindObjectsOfType<T>(includeInactive);
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Current().FindObjectOfType<T>(includeInactive);
}

namespace Application {
void Quit();
bool isQuitting();
// Opens an address in the platform's browser or store. Headless builds only
// log it; the native and web shells install a handler in the world they run.
void OpenURL(const std::string& url);
void SetOpenURLHandler(std::function<void(const std::string&)> handler);
}  // namespace Application

}  // namespace cf
