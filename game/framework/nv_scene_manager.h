#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/base/world_hook.h"
#include "game/framework/data_game.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class LoadingScreen;

// Swaps the map scene beside the main scene behind the loading screen, keeps
// the world save (beaten trainers per map, last map) and raises the level.
class NvSceneManager : public NVBehaviour {
 public:
  Ref<LoadingScreen> loadingScreen;
  DataGame data;

  Scene* loadedScene() const { return _loadedScene && _loadedScene->isLoaded() ? _loadedScene : nullptr; }

  // Loads the map of the world save, or "Map0".
  void InitloadScene();
  // Swaps the map for sceneName; onLoaded runs once the new map is active. A
  // request while a change is in progress is ignored (logged): the first
  // change completes and the world save always names a map that loaded.
  void LoadScene(const std::string& sceneName, std::function<void()> onLoaded);
  void SaveThisScene();
  void InitScene();
  std::vector<std::string> GetIdTrainerDefeated();
  std::vector<std::string> GetIdTrainerDefeated(const DataScene& dataScene);
  Scene* GetLoadedSceneByPathOrName(const std::string& pathOrName);
  bool loading() const { return _loading; }
  // The map being travelled to while a change runs, else empty.
  const std::string& loadingSceneName() const { return _loadingName; }
  // A scene of the build list other than the one this manager lives in.
  bool IsMapScene(const std::string& name) const;

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // The trainers of the loaded scenes as (object name, beaten, is champion, set
  // beaten); the battle coordinator plugs them in (the framework cannot name
  // them), per world.
  struct TrainerView {
    std::string objectName;
    bool looser = false;
    bool arenaChampion = false;
    std::function<void()> markBeaten;
  };
  static inline WorldHook<NvSceneManager, std::vector<TrainerView>()> trainerSource;

 private:
  void OnDisplay(std::string sceneName, std::function<void()> onLoaded);
  Scene* _loadedScene = nullptr;
  std::shared_ptr<AsyncOperation> _pending;
  bool _loading = false;
  std::string _loadingName;
  // Whether `data` holds the stored world save yet (a save before the first
  // load must not write an empty record over it).
  bool _dataRead = false;
  // Counts map changes, so a finished change's delayed steps know a newer one began.
  int _change = 0;
};

// The fading full-screen panel shown while a map loads.
class LoadingScreen : public AMenu {
 public:
  void Awake() override;
  // Shows, fades in over 0.5 s, then calls onDisplay.
  void Display(std::function<void()> onDisplay);
  void Display() override { Display(nullptr); }
  // Fades out over 0.5 s, then deactivates.
  void Hide() override;
  // Every active image under the screen (its own included) fades linearly to
  // alphaEnd; onComplete runs after duration seconds of game time.
  void FadeAll(float alphaEnd, float duration, std::function<void()> onComplete);
  // Where the last fade ends.
  float alpha() const { return _alpha; }

 private:
  float _alpha = 1;
  // Counts fades: a fade-out switches the screen off only if no fade followed it.
  int _fade = 0;
};

}  // namespace cf
