/*
 * Keeps the list of loaded scenes and runs loads and unloads as queued operations. A load request
 * only adds an operation; Step counts it down, then has Build run the scene's builder, after
 * Unload has cleared the scenes a Single load replaces. While a builder runs, building_ makes
 * TargetScene answer with the new scene. Builders can queue follow-up work that later Steps carry
 * out piece by piece, whereas LoadSceneNow finishes it before returning. Scenes stay allocated in
 * all_ after an unload, so raw pointers to them remain usable.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace cf {

SceneManager::SceneManager(World& w) : world_(w) {
  // Held outside all_ and loaded_, so scene counts, lookups by name and Single loads pass it by.
  ddol_ = std::make_unique<Scene>();
  ddol_->name_ = "DontDestroyOnLoad";
  ddol_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::SetBuildList(BuildList list) { build_ = std::move(list); }

int SceneManager::AddBuildScene(BuildScene scene) {
  build_.push_back(std::move(scene));
  return static_cast<int>(build_.size()) - 1;
}

const std::string& SceneManager::GetBuildSceneName(int index) const {
  static const std::string empty;
  if (index < 0 || index >= sceneCountInBuildSettings()) return empty;
  return build_[static_cast<std::size_t>(index)].name;
}

int SceneManager::GetBuildIndex(const std::string& name) const {
  for (std::size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return static_cast<int>(i);
  return -1;
}

Scene* SceneManager::GetSceneAt(int index) const {
  if (index < 0 || index >= sceneCount()) return nullptr;
  return loaded_[static_cast<std::size_t>(index)];
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (Scene* s : loaded_)
    if (s->name_ == name) return s;
  return nullptr;
}

bool SceneManager::SetActiveScene(Scene* s) {
  if (!s || !s->loaded_ || s == ddol_.get()) return false;
  if (s != active_) {
    Scene* old = active_;
    active_ = s;
    activeSceneChanged.Invoke(old, s);
  }
  return true;
}

std::vector<Scene*> SceneManager::SearchOrder() const {
  std::vector<Scene*> out = loaded_;
  if (!ddol_->roots_.empty()) out.push_back(ddol_.get());
  return out;
}

Scene* SceneManager::TargetScene() {
  if (building_) return building_;
  if (active_) return active_;
  // Objects made before any scene is loaded go to an empty one.
  return CreateScene("Untitled");
}

Scene* SceneManager::CreateScene(const std::string& name) {
  auto s = std::make_unique<Scene>();
  s->name_ = name;
  s->loaded_ = true;
  Scene* raw = s.get();
  all_.push_back(std::move(s));
  loaded_.push_back(raw);
  world_.TouchSearch();
  if (!active_) active_ = raw;
  return raw;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  int idx = GetBuildIndex(name);
  if (idx < 0) {
    Debug::LogError("[Scenes] no scene named '" + name + "' in the build list");
    return nullptr;
  }
  return LoadSceneAsync(idx, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    Debug::LogError("[Scenes] build index " + std::to_string(buildIndex) + " is not in the build list");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->kind_ = AsyncOperation::Kind::Load;
  op->buildIndex_ = buildIndex;
  op->mode_ = mode;
  op->framesLeft_ = std::max(1, loadFrames);
  ops_.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  return UnloadSceneAsync(GetSceneByName(name));
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* s) {
  if (!s || !s->loaded_ || s == ddol_.get()) {
    Debug::LogWarning("[Scenes] unload of a scene that is not loaded");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->kind_ = AsyncOperation::Kind::Unload;
  op->scene_ = s;
  op->framesLeft_ = 1;
  ops_.push_back(op);
  return op;
}

Scene* SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  int idx = GetBuildIndex(name);
  if (idx < 0) {
    Debug::LogError("[Scenes] no scene named '" + name + "' in the build list");
    return nullptr;
  }
  Scene* s = Build(idx, mode);
  // Drains the whole queue, including pieces left by earlier builds, before sceneLoaded fires; in
  // Step the event comes while pieces may still be waiting.
  RunDeferredWork();
  sceneLoaded.Invoke(s, mode);
  return s;
}

void SceneManager::DeferBuildWork(std::function<bool()> work) {
  if (work) deferred_.push_back(std::move(work));
}

bool SceneManager::StepDeferredWork() {
  if (deferred_.empty()) return false;
  // A piece that throws counts as done: it would only throw again.
  bool done = true;
  world_.Guard("deferred build work", [&] { done = deferred_.front()(); });
  // A piece that answers false stays at the front and gets the next call too, so later pieces wait
  // for it.
  if (done && !deferred_.empty()) deferred_.pop_front();
  return true;
}

void SceneManager::RunDeferredWork() {
  // Calls an unfinished piece again at once, so each piece must in the end answer true or throw,
  // or this never returns.
  while (StepDeferredWork()) {}
}

Scene* SceneManager::Build(int buildIndex, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    // Copied because Unload erases from loaded_. With A and B loaded and A active, unloading A
    // makes B active for a moment, unloading B leaves none, and then the new scene takes over, so
    // activeSceneChanged fires twice, both times with a null old scene.
    auto old = loaded_;
    for (Scene* s : old) Unload(s);
  }
  auto s = std::make_unique<Scene>();
  Scene* raw = s.get();
  raw->name_ = build_[static_cast<std::size_t>(buildIndex)].name;
  raw->buildIndex_ = buildIndex;
  all_.push_back(std::move(s));
  // Saved and restored so that after a build started inside another builder, new roots go to the
  // outer scene again.
  Scene* prevBuilding = building_;
  building_ = raw;
  world_.BeginBuild();
  auto& builder = build_[static_cast<std::size_t>(buildIndex)].builder;
  // If the builder throws, the scene still counts as loaded, with whatever was made by then.
  if (builder) world_.Guard("scene builder", [&] { builder(*raw); });
  building_ = prevBuilding;
  // Must come before SetActiveScene, which refuses a scene that is not marked as loaded.
  raw->loaded_ = true;
  loaded_.push_back(raw);
  world_.TouchSearch();
  if (mode == LoadSceneMode::Single || !active_) SetActiveScene(raw);
  // Awake runs with the scene already counted as loaded, so searches find it.
  world_.EndBuild();
  return raw;
}

void SceneManager::Unload(Scene* s) {
  auto roots = s->roots_;
  for (GameObject* g : roots) world_.DestroyImmediate(g);
  loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), s), loaded_.end());
  world_.TouchSearch();
  s->loaded_ = false;
  s->roots_.clear();
  if (active_ == s) {
    active_ = nullptr;
    if (!loaded_.empty()) SetActiveScene(loaded_.front());
  }
  sceneUnloaded.Invoke(s);
}

void SceneManager::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  Transform* t = go->transform();
  if (t->parent()) {
    Debug::LogWarning("DontDestroyOnLoad only works for root objects; keeping its root instead");
    go = t->root()->gameObject();
    t = go->transform();
  }
  if (go->scene_ == ddol_.get()) return;
  if (Scene* s = go->scene_) s->roots_.erase(std::remove(s->roots_.begin(), s->roots_.end(), go), s->roots_.end());
  ddol_->roots_.push_back(go);
  world_.TouchSearch();
  // Children carry their own scene_ pointer, so the whole subtree is moved over, not just the
  // root.
  std::vector<Transform*> stack{t};
  while (!stack.empty()) {
    Transform* x = stack.back();
    stack.pop_back();
    x->gameObject()->scene_ = ddol_.get();
    for (Transform* c : x->children()) stack.push_back(c);
  }
}

void SceneManager::Step() {
  bool built = false;
  // The head operation advances one step per frame. A load held at 0.9 blocks
  // later loads, but not unloads.
  for (std::size_t i = 0; i < ops_.size();) {
    // The shared copy keeps the operation alive for the events that follow its removal from ops_.
    auto op = ops_[i];
    bool blockedLoadAhead = false;
    for (std::size_t j = 0; j < i; ++j)
      if (ops_[j]->kind_ == AsyncOperation::Kind::Load) blockedLoadAhead = true;
    if (op->kind_ == AsyncOperation::Kind::Load && blockedLoadAhead) {
      ++i;
      continue;
    }
    // With loadFrames 3, progress reads 0.3, 0.6 and 0.9 on the first three steps and the build
    // comes on the fourth at the earliest; an unload reads 0.5 and is carried out on the next
    // step.
    if (op->framesLeft_ > 0) {
      --op->framesLeft_;
      op->progress_ =
          op->kind_ == AsyncOperation::Kind::Load
              ? 0.9f * (1.0f - static_cast<float>(op->framesLeft_) / static_cast<float>(std::max(1, loadFrames)))
              : 0.5f;
      ++i;
      continue;
    }
    if (op->kind_ == AsyncOperation::Kind::Load) {
      if (!op->allowSceneActivation) {
        op->progress_ = 0.9f;
        ++i;
        continue;
      }
      op->scene_ = Build(op->buildIndex_, op->mode_);
      built = true;
      op->progress_ = 1.0f;
      op->done_ = true;
      // Erased before the events run, so handlers see the queue without it. i is not advanced,
      // since the next operation has moved into this place and gets its turn in the same step.
      ops_.erase(ops_.begin() + static_cast<long>(i));
      sceneLoaded.Invoke(op->scene_, op->mode_);
      op->completed.Invoke(*op);
    } else {
      // A Single load may have unloaded the scene since the request; the operation still
      // completes.
      if (op->scene_->loaded_) Unload(op->scene_);
      op->progress_ = 1.0f;
      op->done_ = true;
      ops_.erase(ops_.begin() + static_cast<long>(i));
      op->completed.Invoke(*op);
    }
  }
  if (!built) StepDeferredWork();
}

// Unlike Unload, this raises no sceneUnloaded and leaves the scenes marked as loaded.
void SceneManager::DestroyAll() {
  deferred_.clear();
  auto scenes = loaded_;
  for (Scene* s : scenes) {
    auto roots = s->roots_;
    for (GameObject* g : roots) world_.DestroyImmediate(g);
  }
  auto roots = ddol_->roots_;
  for (GameObject* g : roots) world_.DestroyImmediate(g);
}

}  // namespace cf
