/*
 * Runs the life of a world: objects and components are created, woken, started, updated and
 * destroyed here, and Tick drives the frame's phases, hooks and tasks. A new component waits in
 * pendingAdd_ and, once awake, in pendingStart_; RunUpdate merges the first into behaviours_,
 * calls Start, and Refresh puts what may run into the two phase lists that RunList walks.
 * Destruction first marks things dead and parks their memory in graveyards, which are emptied only
 * after the lists have dropped their pointers. Callbacks may create, disable or destroy other
 * objects midway, so walks use indexes, snapshots of Ref or flags rather than iterators. Entry
 * points such as Tick and Quit set current_ for their duration and put the earlier world back.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"

namespace cf {

namespace {
// Worlds alive (main thread), so one dying mends the way back of those made after it.
std::vector<World*> g_live;

// Lower execution order comes first, then lower creation index: order -10 with index 7 precedes
// order 0 with index 3, which precedes order 0 with index 5.
bool KeyLess(const Component* a, const Component* b) {
  if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
  return a->creationIndex() < b->creationIndex();
}
}  // namespace

void LogCallbackError(const char* what, const char* message) {
  Debug::LogError(std::string("exception in ") + what + ": " + message);
}

// The world becomes current before its scene manager is built, so whatever that constructor reads
// from current_ is already this world. previous_ keeps the one to return to.
World::World(std::uint64_t seed) : rng_(seed) {
  previous_ = current_;
  current_ = this;
  g_live.push_back(this);
  scenes_ = std::make_unique<SceneManager>(*this);
}

// Becomes current for the teardown, because OnDisable and OnDestroy may ask for the current world.
// After Quit the objects are already gone and the first step is skipped.
World::~World() {
  World* before = current_;
  current_ = this;
  if (!quit_) {
    scenes_->DestroyAll();
    ProcessDestroyQueue();
  }
  // Goes before the graveyards are cleared: compacting reads destroyed_ from components whose
  // memory they hold.
  CompactBehaviours();
  graveyard_.clear();
  componentGraveyard_.clear();
  // Layers may hold handles into objects; they go after the objects.
  tearingDown_ = true;
  fastModules_.clear();
  // Modules go in reverse order of moduleOrder_, so a later one can still use an earlier one while
  // it is torn down.
  for (auto it = moduleOrder_.rbegin(); it != moduleOrder_.rend(); ++it) modules_.erase(*it);
  scenes_.reset();
  // With worlds A and then B, destroying B while it is current makes A current. Destroying A first
  // leaves B current, and the loop below gives B whatever A would have returned to.
  current_ = before == this ? previous_ : before;
  // A world made after this one, still alive, must not fall back to a dead one.
  std::erase(g_live, this);
  for (World* w : g_live)
    if (w->previous_ == this) w->previous_ = previous_;
}

// Hands out 0, 1, 2 and so on, one sequence for the whole process and not per world. The atomic
// keeps two threads from receiving the same number.
std::size_t World::NextModuleSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

// No hidden world of last resort: code that runs outside every run is a bug
// to see, not state to share between runs.
void World::NoCurrentWorld() { throw std::logic_error("no current world"); }

// ---- Objects -------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, Scene* scene) {
  auto go = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = go.get();
  raw->name = std::move(name);
  raw->world_ = this;
  // slot_ is the object's index in objects_. Free relies on it to remove the object without a
  // search, so it must be updated whenever an entry moves.
  raw->slot_ = objects_.size();
  objects_.push_back(std::move(go));
  ++hierarchyVersion_;
  Scene* s = scene ? scene : scenes_->TargetScene();
  raw->scene_ = s;
  s->roots_.push_back(raw);
  // Objects made during a build are held back: their components get no Awake until EndBuild clears
  // inBuild_.
  if (buildDepth_ > 0) {
    raw->inBuild_ = true;
    builtObjects_.push_back(raw);
  }
  // The transform is wired by hand and does not pass through OnComponentAdded, so it is not queued
  // for Start or Update. It counts as awake from the beginning, and the destroy and activation
  // code passes over it by isTransform_.
  auto t = std::make_unique<Transform>();
  Transform* tr = t.get();
  tr->isTransform_ = true;
  tr->classId_ = detail::ComponentClassId<Transform>();
  tr->go_ = raw;
  tr->transform_ = tr;
  tr->seq_ = nextSeq_++;
  tr->awoken_ = true;
  raw->transform_ = tr;
  raw->components_.push_back(std::move(t));
  return raw;
}

std::size_t World::componentCount() const {
  std::size_t n = 0;
  for (auto& o : objects_) n += o->components_.size();
  return n;
}

// Wakes the component before returning if its object is active. In a build it waits for EndBuild,
// and on an inactive object for OnActiveChanged.
void World::OnComponentAdded(Component* c) {
  ++componentVersion_;
  c->seq_ = nextSeq_++;
  // A copy of the execution order, which Refresh compares when it places the component in a phase
  // list.
  c->order_ = c->executionOrder();
  c->registered_ = true;
  pendingAdd_.push_back(c);
  GameObject* go = c->go_;
  if (go->inBuild_) {
    builtComponents_.push_back(c);
  } else if (go->activeInHierarchy_) {
    RunAwake(c);
  }
}

void World::RunAwake(Component* c) {
  if (c->awoken_ || c->destroyed_ || !c->go_->activeInHierarchy_) return;
  // Set before the call, so an Awake that leads back here does not run twice, and so enabling or
  // disabling inside Awake reaches OnEnabledChanged as for any awake component.
  c->awoken_ = true;
  Ref<Component> ref(c);
  Guard("Awake", [&] { c->Awake(); });
  // Awake may have destroyed, disabled or deactivated the component, or already caused its
  // OnEnable, so everything is tested again.
  if (ref && c->enabled_ && c->go_->activeInHierarchy_ && !c->enableCalled_) {
    c->enableCalled_ = true;
    Guard("OnEnable", [&] { c->OnEnable(); });
  }
  // Queued even when disabled: RunUpdate leaves it waiting until it can start.
  if (ref) {
    pendingStart_.push_back(c);
    startsDue_ = true;
  }
}

// Wakes in key order, each component getting Awake and OnEnable before the next gets Awake. An
// earlier callback may destroy or deactivate a later component, hence the Refs and the fresh tests
// on each turn. One already awake gets only the OnEnable it lacks.
void World::WakeAll(std::vector<Component*>& comps) {
  std::stable_sort(comps.begin(), comps.end(), KeyLess);
  std::vector<Ref<Component>> refs(comps.begin(), comps.end());
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c || c->destroyed_ || !c->go_->activeInHierarchy_ || c->go_->inBuild_) continue;
    if (!c->awoken_) {
      RunAwake(c);
    } else if (c->enabled_ && !c->enableCalled_) {
      c->enableCalled_ = true;
      Guard("OnEnable", [&] { c->OnEnable(); });
    }
  }
}

// Parents come before their children, and siblings keep their order. The recursion is as deep as
// the hierarchy.
void World::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* ch : go->transform_->children()) CollectSubtree(ch->gameObject(), out);
}

void World::OnActiveChanged(GameObject* root, bool nowActive) {
  // Objects whose effective state flips: the root, and descendants that are active themselves.
  std::vector<GameObject*> changed;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    bool want = g == root ? nowActive : (nowActive && g->activeSelf_);
    // A descendant switched off by itself stays inactive whatever happens above it, so its whole
    // branch is left out.
    if (g != root && !g->activeSelf_) continue;
    if (g->activeInHierarchy_ == want) continue;
    g->activeInHierarchy_ = want;
    changed.push_back(g);
    auto& ch = g->transform_->children();
    // Pushed in reverse so that the first child is popped first and changed follows hierarchy
    // order.
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  ++hierarchyVersion_;
  // Every flag is settled and every component refreshed before the first callback, so no callback
  // sees a half-switched subtree.
  for (GameObject* g : changed)
    for (auto& c : g->components_)
      if (!c->isTransform_) Refresh(c.get());
  if (nowActive) {
    std::vector<Component*> comps;
    for (GameObject* g : changed) {
      // Objects still in a build are woken by EndBuild, and dying ones are not woken again.
      if (g->inBuild_ || g->destroying_) continue;
      for (auto& c : g->components_)
        if (!c->isTransform_ && !c->destroyed_) comps.push_back(c.get());
    }
    WakeAll(comps);
  } else {
    std::vector<Ref<Component>> comps;
    for (GameObject* g : changed)
      for (auto& c : g->components_)
        if (!c->isTransform_) comps.push_back(Ref<Component>(c.get()));
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guard("OnDisable", [&] { c->OnDisable(); });
      }
      // Tasks end with deactivation even for a component that was disabled, and activating again
      // does not bring them back. OnDisable may have destroyed the component, so the Ref is asked
      // once more.
      if (r) StopTasksOf(c);
    }
  }
}

// enableCalled_ pairs the callbacks: OnDisable follows only an OnEnable that was made, and setting
// the same state twice calls nothing. A component not yet awake returns early, as RunAwake makes
// the call later. Unlike deactivation, disabling leaves its tasks running.
void World::OnEnabledChanged(Component* c) {
  ++componentVersion_;
  Refresh(c);
  if (!c->awoken_ || c->destroyed_ || !c->go_->activeInHierarchy_ || c->go_->inBuild_) return;
  if (c->enabled_ && !c->enableCalled_) {
    c->enableCalled_ = true;
    Guard("OnEnable", [&] { c->OnEnable(); });
  } else if (!c->enabled_ && c->enableCalled_) {
    c->enableCalled_ = false;
    Guard("OnDisable", [&] { c->OnDisable(); });
  }
}

void World::BeginBuild() { ++buildDepth_; }

// Builds nest, and only the outermost end wakes anything. The lists are swapped out first because
// an Awake may open a build of its own, and all objects leave the build before any component
// wakes, since WakeAll skips those still inside.
void World::EndBuild() {
  if (buildDepth_ == 0) return;
  if (--buildDepth_ > 0) return;
  std::vector<GameObject*> objs;
  objs.swap(builtObjects_);
  std::vector<Component*> comps;
  comps.swap(builtComponents_);
  for (GameObject* g : objs) g->inBuild_ = false;
  std::vector<Component*> wake;
  for (Component* c : comps)
    if (!c->destroyed_ && c->go_ && !c->go_->destroying_) wake.push_back(c);
  WakeAll(wake);
}

// ---- Destruction ------------------------------------------------------------

void World::Destroy(Object* obj, float delaySeconds) {
  // The queues store the life record and not the object, so one that dies earlier by another path
  // is simply passed over when its turn comes.
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) go->pendingDestroy_ = true;
  // The delay counts game time: 2 seconds asked at time 10 fall due at 12, and time scale 0 holds
  // them off. With no delay the object goes at the end of the frame.
  if (delaySeconds > 0)
    delayedDestroy_.push_back({obj->life(), time_.time + delaySeconds});
  else
    destroyQueue_.push_back(obj->life());
}

// Runs the callbacks and marks the object dead before returning. Its memory stays in a graveyard
// until that is cleared, so callers further up the stack can still finish with it.
void World::DestroyImmediate(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    DestroyGameObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (c->isTransform_) {
      Debug::LogError("A Transform cannot be destroyed on its own; destroy its game object");
      return;
    }
    DestroyComponentNow(c);
  }
}

// Takes down the whole subtree: OnDisable for all components, then OnDestroy for all, then
// unlinking and release.
void World::DestroyGameObjectNow(GameObject* go) {
  if (go->destroying_) return;
  std::vector<GameObject*> nodes;
  CollectSubtree(go, nodes);
  // Marked before any callback, so a nested request to destroy one of these objects returns at
  // once.
  for (GameObject* g : nodes) g->destroying_ = true;
  std::vector<Component*> comps;
  for (GameObject* g : nodes)
    for (auto& c : g->components_)
      if (!c->isTransform_ && !c->destroyed_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (c->enableCalled_) {
      c->enableCalled_ = false;
      Guard("OnDisable", [&] { c->OnDisable(); });
    }
  }
  for (Component* c : comps) {
    // Stopped on both sides of OnDestroy: the object still counts as active there, so the callback
    // can start new tasks.
    StopTasksOf(c);
    if (c->awoken_ && !c->destroyed_) Guard("OnDestroy", [&] { c->OnDestroy(); });
    StopTasksOf(c);
  }
  // Objects added under the dying tree during OnDestroy die with it.
  nodes.clear();
  CollectSubtree(go, nodes);
  // Only the top of the tree is unlinked; the nodes below stay attached to each other and go
  // together. Forget drops world values that were worked out through the old parent.
  Transform* t = go->transform_;
  if (Transform* p = t->parent_) {
    auto& v = p->children_;
    v.erase(std::find(v.begin(), v.end(), t));
    t->parent_ = nullptr;
    t->Forget();
  } else if (Scene* s = go->scene_) {
    auto& v = s->roots_;
    auto it = std::find(v.begin(), v.end(), go);
    if (it != v.end()) v.erase(it);
  }
  for (GameObject* g : nodes) {
    for (auto& c : g->components_) {
      StopTasksOf(c.get());
      c->destroyed_ = true;
      // From here on each Ref to the component reads as null, while Unregister takes it out of the
      // waiting lists.
      c->MarkDead();
      Unregister(c.get());
    }
    g->activeInHierarchy_ = false;
    g->MarkDead();
    Free(g);
  }
  ++componentVersion_;
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    Guard("OnDisable", [&] { c->OnDisable(); });
  }
  StopTasksOf(c);
  if (c->awoken_ && !c->destroyed_) Guard("OnDestroy", [&] { c->OnDestroy(); });
  // A callback may have destroyed the component along with its game object. That path has already
  // unregistered it and taken its memory, so nothing remains to do.
  if (c->destroyed_) return;
  StopTasksOf(c);
  c->destroyed_ = true;
  c->MarkDead();
  Unregister(c);
  GameObject* go = c->go_;
  // The transform's shortcut must not outlive the component it points to.
  if (go->transform_->uiRect_ == c) go->transform_->uiRect_ = nullptr;
  auto& v = go->components_;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->get() == c) {
      // Ownership moves to the graveyard because behaviours_ and the phase lists may still hold
      // the raw pointer, and a RunList walk may be inside one of its methods.
      componentGraveyard_.push_back(std::move(*it));
      v.erase(it);
      break;
    }
  ++componentVersion_;
}

void World::Unregister(Component* c) {
  if (!c->registered_) return;
  c->registered_ = false;
  c->runnable_ = false;
  // The phase lists are not edited here, as one may be being walked. With runnable_ false the
  // entry is skipped until SweepLists removes it.
  if (c->listed_) listsStale_ = true;
  auto drop = [c](std::vector<Component*>& v) {
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) {
      v.erase(it);
      return true;
    }
    return false;
  };
  drop(pendingStart_);
  drop(builtComponents_);
  // Still in pendingAdd_ means it never reached behaviours_, so there is no dead entry to count.
  if (drop(pendingAdd_)) return;
  // Left in place (iteration skips it) and compacted at the end of the frame,
  // before its memory goes.
  ++deadBehaviours_;
}

// Recomputes whether a component may run, and must be called after a change to started_, enabled_
// or the object's active state, since RunList looks only at runnable_.
void World::Refresh(Component* c) {
  if (!c->registered_) return;
  // One waiting to start may now be able to.
  if (!c->started_ && c->enabled_ && c->go_->activeInHierarchy_) startsDue_ = true;
  const bool want = !c->destroyed_ && c->started_ && c->enabled_ && c->go_->activeInHierarchy_;
  c->runnable_ = want;
  if (!want) {
    if (c->listed_) listsStale_ = true;
    return;
  }
  // Bit 0 stands for the Update list and bit 1 for LateUpdate. With phases_ 3 and listed_ 1 the
  // result is 2, so only LateUpdate gains an entry. One switched off and on again before a sweep
  // is still listed and is not inserted twice.
  const std::uint8_t missing = c->phases_ & ~c->listed_;
  for (int which = 0; which < 2; ++which) {
    if (!(missing & (1u << which))) continue;
    PhaseList& l = lists_[which];
    auto at = std::lower_bound(l.items.begin(), l.items.end(), c, [](const Component* a, const Component* b) {
      return a->order_ != b->order_ ? a->order_ < b->order_ : a->seq_ < b->seq_;
    });
    // If the walk is at position 4 and the component lands at index 2, the current entry shifts to
    // 5 and pos must follow, or it would run a second time. Landing at 7 leaves pos alone, and the
    // newcomer runs in this walk.
    const std::size_t index = static_cast<std::size_t>(at - l.items.begin());
    l.items.insert(at, c);
    // One that joins behind the walk's position was already passed by, as in behaviours_.
    if (l.walking && index <= l.pos) ++l.pos;
    c->listed_ |= static_cast<std::uint8_t>(1u << which);
  }
}

// Removes entries that can no longer run. While either list is walked it does nothing, since
// erasing would shift entries under the walk's index; listsStale_ stays set and a later sweep does
// the work.
void World::SweepLists() {
  if (!listsStale_) return;
  for (int which = 0; which < 2; ++which) {
    PhaseList& l = lists_[which];
    if (l.walking) return;
  }
  for (int which = 0; which < 2; ++which) {
    auto& v = lists_[which].items;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << which);
    v.erase(std::remove_if(v.begin(), v.end(),
                           [bit](Component* c) {
                             if (c->runnable_) return false;
                             // Clearing the bit lets Refresh insert the component again later.
                             c->listed_ &= static_cast<std::uint8_t>(~bit);
                             return true;
                           }),
            v.end());
  }
  listsStale_ = false;
}

void World::RunList(int which) {
  PhaseList& l = lists_[which];
  const char* what = which == 0 ? "Update" : "LateUpdate";
  l.walking = true;
  // Read by index with the size asked on each turn, because a callback may insert into the list
  // and move its storage.
  for (l.pos = 0; l.pos < l.items.size(); ++l.pos) {
    Component* c = l.items[l.pos];
    if (!c->runnable_) continue;
    if (which == 0)
      Guard(what, [&] { c->Update(); });
    else
      Guard(what, [&] { c->LateUpdate(); });
  }
  l.walking = false;
  SweepLists();
}

// Must run before the component graveyard is cleared, because both steps read flags of dead
// components. The count of dead entries spares the scan in frames where nothing died.
void World::CompactBehaviours() {
  SweepLists();
  if (deadBehaviours_ == 0) return;
  behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), [](Component* c) { return c->destroyed_; }),
                    behaviours_.end());
  deadBehaviours_ = 0;
}

void World::Free(GameObject* go) {
  std::size_t slot = go->slot_;
  // An object freed before no longer owns its slot, and the comparison turns it away.
  if (slot >= objects_.size() || objects_[slot].get() != go) return;
  graveyard_.push_back(std::move(objects_[slot]));
  // The last object fills the gap: freeing slot 1 of 5 moves the object at 4 to 1 and leaves 4
  // entries, so objects_ does not keep creation order. When the freed one is itself last, its
  // entry is already empty and has no slot_ to write.
  if (slot != objects_.size() - 1) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->slot_ = slot;
  }
  objects_.pop_back();
}

void World::ProcessDestroyQueue() {
  if (!delayedDestroy_.empty()) {
    // Entries not yet due go to the front and stay; the due ones keep their order and join the
    // queue.
    auto due = std::stable_partition(delayedDestroy_.begin(), delayedDestroy_.end(),
                                     [this](const DelayedDestroy& d) { return d.at > time_.time; });
    for (auto it = due; it != delayedDestroy_.end(); ++it) destroyQueue_.push_back(it->life);
    delayedDestroy_.erase(due, delayedDestroy_.end());
  }
  // OnDestroy may queue more objects, which are handled in this same pass. The index and the
  // copied life record survive the growth of the queue.
  for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
    auto life = destroyQueue_[i];
    if (life->alive && life->object) DestroyImmediate(life->object);
  }
  destroyQueue_.clear();
}

// ---- Frame ----------------------------------------------------------------

World::HookId World::AddHook(FramePhase phase, std::function<void()> fn, int order) {
  HookId id = nextHook_++;
  const auto index = static_cast<std::size_t>(phase);
  if (index >= kPhaseCount) return id;  // a phase no frame runs
  // The list is copied and replaced, not edited, because RunPhase may be walking it. Equal orders
  // keep the sequence in which they were added: a new 0 among 0, 0, 10 goes third.
  const auto& list = hooks_[index];
  auto v = list ? std::make_shared<std::vector<Hook>>(*list) : std::make_shared<std::vector<Hook>>();
  auto it = std::upper_bound(v->begin(), v->end(), order, [](int o, const Hook& x) { return o < x.order; });
  v->insert(it, Hook{id, order, std::move(fn)});
  ReplaceHooks(index, std::move(v));
  return id;
}

// An id sits in at most one list, so the search ends at the first match; an unknown id changes
// nothing.
void World::RemoveHook(HookId id) {
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    const auto& list = hooks_[phase];
    if (!list) continue;
    auto it = std::find_if(list->begin(), list->end(), [id](const Hook& h) { return h.id == id; });
    if (it == list->end()) continue;
    auto v = std::make_shared<std::vector<Hook>>(*list);
    v->erase(v->begin() + (it - list->begin()));
    ReplaceHooks(phase, std::move(v));
    return;
  }
}

void World::ReplaceHooks(std::size_t phase, std::shared_ptr<const std::vector<Hook>> list) {
  // A walk may be on the old list: it lives until every walk has ended.
  if (hookWalks_ > 0 && hooks_[phase]) retiredHooks_.push_back(std::move(hooks_[phase]));
  hooks_[phase] = std::move(list);
}

void World::RunPhase(FramePhase p) {
  // A raw pointer is enough since ReplaceHooks keeps a replaced list while hookWalks_ is above
  // zero. Walks can nest, and only the last to end releases the old lists.
  const std::vector<Hook>* list = hooks_[static_cast<std::size_t>(p)].get();
  if (!list || list->empty()) return;
  // Hooks added or removed meanwhile take effect from the next run.
  struct Walk {
    World& w;
    explicit Walk(World& world) : w(world) { ++w.hookWalks_; }
    ~Walk() {
      if (--w.hookWalks_ == 0) w.retiredHooks_.clear();
    }
  } walk(*this);
  for (const Hook& h : *list) Guard("engine hook", h.fn);
}

void World::MergePending() {
  if (pendingAdd_.empty()) return;
  std::vector<Component*> add;
  add.swap(pendingAdd_);
  std::stable_sort(add.begin(), add.end(), KeyLess);
  // Keys are unique (creation order breaks ties), and new components mostly
  // sort after every listed one: then the merge is an append.
  if (behaviours_.empty() || KeyLess(behaviours_.back(), add.front())) {
    behaviours_.insert(behaviours_.end(), add.begin(), add.end());
  } else {
    // Both inputs are sorted, so one pass merges them: orders 0, 10 and 5, 20 give 0, 5, 10, 20.
    std::vector<Component*> merged;
    merged.reserve(behaviours_.size() + add.size());
    std::size_t i = 0, j = 0;
    while (i < behaviours_.size() || j < add.size()) {
      if (j >= add.size() || (i < behaviours_.size() && KeyLess(behaviours_[i], add[j])))
        merged.push_back(behaviours_[i++]);
      else
        merged.push_back(add[j++]);
    }
    behaviours_.swap(merged);
  }
  // The buffer serves the next frame's additions.
  add.clear();
  if (pendingAdd_.empty()) pendingAdd_.swap(add);
}

void World::RunUpdate() {
  MergePending();
  // Components woken and then disabled or deactivated wait here until they can
  // start: most frames none can, and those are told apart without sorting. The
  // list is looked at only after one was woken, enabled or activated.
  const bool anyCanStart =
      startsDue_ && std::any_of(pendingStart_.begin(), pendingStart_.end(), [](const Component* c) {
        return !c->started_ && c->enabled_ && c->go_->activeInHierarchy_;
      });
  // Cleared before the Start calls, so a component woken or enabled by one of them sets it again
  // for the next frame.
  startsDue_ = false;
  if (anyCanStart) {
    std::vector<Component*> starts;
    // Components woken during a Start land in the emptied pendingStart_ and wait for the next
    // frame.
    starts.swap(pendingStart_);
    std::stable_sort(starts.begin(), starts.end(), KeyLess);
    std::vector<Ref<Component>> refs(starts.begin(), starts.end());
    for (auto& r : refs) {
      Component* c = r.get();
      if (!c) continue;
      if (c->started_) continue;
      if (!c->enabled_ || !c->go_->activeInHierarchy_) {
        // Put back without setting startsDue_; Refresh sets it when the component is enabled or
        // activated.
        pendingStart_.push_back(c);
        continue;
      }
      // Started and listed before the call, so a Start that disables its component takes effect at
      // once. RunList follows below, so the first Update comes in the same frame as Start.
      c->started_ = true;
      Refresh(c);
      Guard("Start", [&] { c->Start(); });
    }
  }
  RunList(0);
}

void World::RunLateUpdate() { RunList(1); }

void World::Tick(float realDelta) {
  World* before = current_;
  current_ = this;
  if (realDelta < 0) realDelta = 0;
  time_.frameCount++;
  // A long stall is cut to the maximum: 0.5 s with a maximum of 0.1 advances unscaled time by 0.1,
  // and at time scale 0.5 game time by 0.05. Both clocks therefore fall behind real time after a
  // stall.
  time_.unscaledDeltaTime = std::min(realDelta, time_.maximumDeltaTime);
  time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += time_.unscaledDeltaTime;

  scenes_->Step();
  RunPhase(FramePhase::Scenes);
  RunPhase(FramePhase::Input);
  RunPhase(FramePhase::Physics);
  RunPhase(FramePhase::Update);
  RunUpdate();
  // Tasks waiting for a frame, a time or a condition resume after Update and before LateUpdate;
  // those waiting for the end of the frame resume after Render.
  ResumeTasks(false);
  RunPhase(FramePhase::Tasks);
  RunPhase(FramePhase::Tweens);
  RunPhase(FramePhase::LateUpdate);
  RunLateUpdate();
  RunPhase(FramePhase::Render);
  ResumeTasks(true);
  RunPhase(FramePhase::EndOfFrame);
  // Objects queued during the frame stay alive through all the phases above. Dead pointers are
  // then compacted away before the graveyards release the memory.
  ProcessDestroyQueue();
  RunPhase(FramePhase::Destroy);
  CompactBehaviours();
  graveyard_.clear();
  componentGraveyard_.clear();
  current_ = before;
}

// ---- Tasks ------------------------------------------------------------------

Coroutine World::StartTask(Component* owner, Task task) {
  if (!task.valid()) return {};
  if (!owner || owner->destroyed_ || !owner->go_->activeInHierarchy_) {
    Debug::LogWarning("A frame task cannot start on an inactive or destroyed object: " +
                      (owner && owner->go_ ? owner->go_->name : std::string("?")));
    return {};
  }
  auto st = std::make_shared<TaskState>();
  st->handle = task.release();
  st->handle.promise().state = st.get();
  st->owner = owner;
  st->suspendedFrame = time_.frameCount;
  owner->runningTasks_++;
  // Must precede Resume, which counts on tasks_ to keep the state alive while the task runs.
  tasks_.push_back(st);
  Resume(st.get());
  return Coroutine(std::move(st));
}

void World::SuspendTask(Task::Handle h, WaitKind kind, double seconds, std::function<bool()> until) {
  auto& p = h.promise();
  p.wait = kind;
  p.until = std::move(until);
  // A timed wait is measured on the clock it names: 2 game seconds from time 10 end at 12. The
  // frame noted below keeps a wait from ending in the frame it began, except for an end-of-frame
  // wait.
  if (kind == WaitKind::GameSeconds) p.suspendedAt = time_.time;
  if (kind == WaitKind::RealSeconds) p.suspendedAt = time_.unscaledTime;
  p.resumeAt = p.suspendedAt + seconds;
  if (p.state) p.state->suspendedFrame = time_.frameCount;
}

// The state stays alive while it runs: tasks_ holds it, and no task leaves
// tasks_ while a walk over it is under way.
void World::Resume(TaskState* t) {
  if (t->done || t->cancelled || !t->handle) return;
  // A raised count stops a ResumeTasks reached from inside the task from removing entries of
  // tasks_.
  ++taskWalks_;
  t->running = true;
  t->handle.resume();
  t->running = false;
  --taskWalks_;
  // A task stopped while it runs is only marked, since its frame cannot be destroyed from within;
  // it is released here once control has come back.
  if (t->cancelled || t->handle.done()) FinishTask(t);
}

// The null handle marks the entry for removal by ResumeTasks and keeps the frame from being
// destroyed twice. done is set only for a task that ran to its end, not for a cancelled one.
void World::FinishTask(TaskState* t) {
  if (t->handle) {
    tasksEnded_ = true;
    t->handle.destroy();
    t->handle = nullptr;
    if (t->owner) t->owner->runningTasks_--;
  }
  if (!t->cancelled) t->done = true;
}

void World::StopTask(const Coroutine& c) {
  auto& st = c.state();
  if (!st || st->done || st->cancelled) return;
  st->cancelled = true;
  if (!st->running) FinishTask(st.get());
}

void World::StopTasksOf(Component* owner) {
  // The running count spares a walk over all tasks for owners that have none.
  if (!owner || owner->runningTasks_ <= 0) return;
  for (auto& t : tasks_) {
    if (t->owner != owner || t->done || t->cancelled) continue;
    t->cancelled = true;
    if (!t->running) FinishTask(t.get());
  }
}

void World::ResumeTasks(bool endOfFrame) {
  if (tasks_.empty()) return;
  // Tasks started during the walk are appended and wait for the next one; the
  // list may grow (and move) meanwhile, so it is read by index.
  const std::size_t count = tasks_.size();
  ++taskWalks_;
  for (std::size_t i = 0; i < count; ++i) {
    TaskState* t = tasks_[i].get();
    if (t->done || t->cancelled || !t->handle || t->running) continue;
    auto& p = t->handle.promise();
    // A task suspended in frame 7 can go on from frame 8.
    bool later = time_.frameCount > t->suspendedFrame;
    bool go = false;
    if (endOfFrame) {
      // The frame number is not compared here, so a task that began this wait during Update
      // resumes in the same frame. If it waits for the end of the frame again, its turn in this
      // walk is over and it goes on in the next.
      go = p.wait == WaitKind::EndOfFrame;
    } else {
      switch (p.wait) {
        case WaitKind::NextFrame: go = later; break;
        // A timed wait needs its clock to move: a zero wait on frozen game time waits.
        case WaitKind::GameSeconds: go = later && time_.time >= p.resumeAt && time_.time > p.suspendedAt; break;
        // Unscaled time keeps moving at time scale 0, so these waits end even while the game is
        // frozen.
        case WaitKind::RealSeconds:
          go = later && time_.unscaledTime >= p.resumeAt && time_.unscaledTime > p.suspendedAt;
          break;
        case WaitKind::Until: {
          if (later) {
            // Stays false if the condition does not complete, so the task keeps waiting and asks
            // again next frame. A wait without a condition counts as met.
            bool ok = false;
            Guard("WaitUntil", [&] { ok = !p.until || p.until(); });
            go = ok;
          }
          break;
        }
        default: break;
      }
    }
    if (go) Resume(t);
  }
  --taskWalks_;
  // Only the outermost walk removes entries, because an outer one still counts on their indexes.
  // tasksEnded_ stays set until then.
  if (taskWalks_ > 0 || !tasksEnded_) return;
  tasksEnded_ = false;
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->handle; }), tasks_.end());
}

// ---- Application ------------------------------------------------------------

void World::Pause(bool paused) {
  // Brings in components added since the last update, so they are told as well. The Refs let a
  // callback destroy others that have not yet had their turn.
  MergePending();
  std::vector<Ref<Component>> all;
  for (Component* c : behaviours_)
    if (!c->destroyed_) all.emplace_back(c);
  for (auto& r : all) {
    Component* c = r.get();
    if (c && c->awoken_) Guard("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
}

void World::Quit() {
  if (quit_) return;
  World* before = current_;
  current_ = this;
  // Set first, so a Quit called from a callback returns at once and the destructor does not
  // destroy the scenes again.
  quit_ = true;
  MergePending();
  std::vector<Ref<Component>> all;
  for (Component* c : behaviours_)
    if (!c->destroyed_) all.emplace_back(c);
  for (auto& r : all) {
    Component* c = r.get();
    if (c && c->awoken_) Guard("OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  }
  // Follows the whole round of OnApplicationQuit, so during those calls other objects have not yet
  // been taken down by the shutdown.
  scenes_->DestroyAll();
  ProcessDestroyQueue();
  CompactBehaviours();
  graveyard_.clear();
  componentGraveyard_.clear();
  current_ = before;
}

// ---- Static helpers ---------------------------------------------------------

namespace Time {
float deltaTime() { return World::Current().time().deltaTime; }
float unscaledDeltaTime() { return World::Current().time().unscaledDeltaTime; }
// A float grows coarse in long runs: near 100000 seconds its steps are about 0.008. The double
// versions keep the finer value.
float time() { return static_cast<float>(World::Current().time().time); }
float unscaledTime() { return static_cast<float>(World::Current().time().unscaledTime); }
double timeAsDouble() { return World::Current().time().time; }
double unscaledTimeAsDouble() { return World::Current().time().unscaledTime; }
float timeScale() { return World::Current().time().timeScale; }
// Negative scales become 0, so game time can stand still but not run backwards.
void SetTimeScale(float s) { World::Current().time().timeScale = s < 0 ? 0 : s; }
long frameCount() { return World::Current().time().frameCount; }
}  // namespace Time

void Destroy(Object* obj, float delaySeconds) { World::Current().Destroy(obj, delaySeconds); }
void DestroyImmediate(Object* obj) { World::Current().DestroyImmediate(obj); }
void DontDestroyOnLoad(GameObject* go) { World::Current().scenes().DontDestroyOnLoad(go); }

namespace Application {
// Passes on a request and does not call World::Quit here, so the caller's objects are not torn
// down by this function itself.
void Quit() { World::Current().RequestQuit(); }
bool isQuitting() { return World::Current().hasQuit(); }
namespace {
// The shell installs its opener into the run it drives; a test's handler ends with its world.
struct UrlOpener : WorldModule {
  explicit UrlOpener(World&) {}
  std::function<void(const std::string&)> open;
};
}  // namespace
void OpenURL(const std::string& url) {
  if (auto& open = World::Current().Module<UrlOpener>().open)
    open(url);
  else
    Debug::Log("[Application] open URL " + url);
}
// Replaces the current world's handler; an empty function brings back the log message in OpenURL.
void SetOpenURLHandler(std::function<void(const std::string&)> handler) {
  World::Current().Module<UrlOpener>().open = std::move(handler);
}
}  // namespace Application

}  // namespace cf
