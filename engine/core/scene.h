#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace cf {

class GameObject;
class World;
class Scene;

// A scene of the build list is made by a builder that creates its objects.
using SceneBuilder = std::function<void(Scene&)>;

struct BuildScene {
  std::string name;
  SceneBuilder builder;
};
using BuildList = std::vector<BuildScene>;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }

 private:
  friend class SceneManager;
  friend class World;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  int buildIndex_ = -1;
  bool loaded_ = false;
  std::vector<GameObject*> roots_;
};

// Progress of an asynchronous load or unload. Its completion runs on the main
// thread, during the frame's scene step.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // A load waits at progress 0.9 while this is false.
  bool allowSceneActivation = true;
  Event<AsyncOperation&> completed;
  // The scene this operation loaded or unloaded (once known).
  Scene* scene() const { return scene_; }

 private:
  friend class SceneManager;
  enum class Kind { Load, Unload } kind_ = Kind::Load;
  int buildIndex_ = -1;
  LoadSceneMode mode_ = LoadSceneMode::Additive;
  int framesLeft_ = 0;
  float progress_ = 0;
  bool done_ = false;
  Scene* scene_ = nullptr;
};

// The build list, the loaded scenes and their asynchronous loading.
class SceneManager {
 public:
  explicit SceneManager(World& w);
  ~SceneManager();

  void SetBuildList(BuildList list);
  // Appends a scene to the build list; returns its build index.
  int AddBuildScene(BuildScene scene);
  int sceneCountInBuildSettings() const { return static_cast<int>(build_.size()); }
  const std::string& GetBuildSceneName(int index) const;
  // Build index of a scene name, or -1.
  int GetBuildIndex(const std::string& name) const;

  // Loaded scenes, in load order (the scene that survives loads is not counted).
  int sceneCount() const { return static_cast<int>(loaded_.size()); }
  Scene* GetSceneAt(int index) const;
  Scene* GetSceneByName(const std::string& name) const;
  Scene* GetActiveScene() const { return active_; }
  bool SetActiveScene(Scene* s);
  // The scene holding objects kept across loads.
  Scene* dontDestroyOnLoadScene() const { return ddol_.get(); }
  // Loaded scenes followed by the kept-objects scene: the order of searches.
  std::vector<Scene*> SearchOrder() const;

  // Returns nullptr (with an error line) for a name or index not in the build list.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  // Builds a scene of the build list now (start-up, tests).
  Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // An empty scene made at run time.
  Scene* CreateScene(const std::string& name);

  void DontDestroyOnLoad(GameObject* go);

  // Work a scene builder hands on to the frames after its build: looks that may
  // arrive a moment later, while the loading screen still covers the scene, so
  // that no single frame pays for the whole map. A piece answers true when it
  // is done; one call a frame goes to the first piece not done, in the scene
  // step, never on a frame that built a scene. LoadSceneNow runs them to the
  // end at once; destroying everything drops them.
  void DeferBuildWork(std::function<bool()> work);
  std::size_t deferredWorkCount() const { return deferred_.size(); }
  void RunDeferredWork();

  // Frames a load spends before it reaches 0.9 (asynchronous work stand-in).
  int loadFrames = 1;
  bool busy() const { return !ops_.empty(); }

  Event<Scene*, LoadSceneMode> sceneLoaded;
  Event<Scene*> sceneUnloaded;
  Event<Scene*, Scene*> activeSceneChanged;

  // Called by the world once per frame.
  void Step();
  // Scene that receives new root objects.
  Scene* TargetScene();
  void DestroyAll();

 private:
  Scene* Build(int buildIndex, LoadSceneMode mode);
  void Unload(Scene* s);
  // Gives the first deferred piece its call; false when there is none.
  bool StepDeferredWork();
  World& world_;
  BuildList build_;
  std::deque<std::function<bool()>> deferred_;
  std::vector<std::unique_ptr<Scene>> all_;  // every scene ever made; pointers stay valid
  std::vector<Scene*> loaded_;
  std::unique_ptr<Scene> ddol_;
  Scene* active_ = nullptr;
  Scene* building_ = nullptr;
  std::deque<std::shared_ptr<AsyncOperation>> ops_;
};

}  // namespace cf
