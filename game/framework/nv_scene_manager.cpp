/*
 * Swaps map scenes behind a loading screen and keeps the save in step with them. A change saves
 * the map being left, starts the load with activation held back, and lets it go once the screen
 * has faded in; on completion the new map becomes active, its beaten trainers are marked again and
 * the screen fades out. The save's contents live in data, _loading refuses a second change
 * meanwhile, and _change numbers the changes so that a late callback can tell it is outdated.
 */
#include "game/framework/nv_scene_manager.h"

#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "game/framework/data_manager.h"
#include "game/framework/a_game.h"
#include "game/framework/ui_tweens.h"
#include "game/services/nv_rate_popup.h"

namespace cf {

namespace {
const std::string kFirstMap = "Map0";
constexpr const char* kTrainerPrefix = "EnemyTrainer";

// Strips the prefix to get the id kept in the save: "EnemyTrainer12" gives "12". InitScene puts
// the prefix back to find the trainer.
std::string TrainerId(std::string name) {
  for (auto p = name.find(kTrainerPrefix); p != std::string::npos; p = name.find(kTrainerPrefix))
    name.erase(p, std::char_traits<char>::length(kTrainerPrefix));
  return name;
}
}  // namespace

void NvSceneManager::InitloadScene() {
  if (dataManager()->SaveGameExist()) {
    data = dataManager()->GetSaveGame();
    // From here data mirrors the save, so SaveThisScene need not read it again.
    _dataRead = true;
    if (data.lastScene && !data.lastScene->empty()) {
      if (IsMapScene(*data.lastScene)) {
        LoadScene(*data.lastScene, nullptr);
        return;
      }
      // A damaged save can hold megabytes here: the log line shows the start.
      const std::string& name = *data.lastScene;
      const std::string shown =
          name.size() > 64 ? name.substr(0, 64) + "... (" + std::to_string(name.size()) + " bytes)" : name;
      Debug::LogError("[NvSceneManager] saved map \"" + shown + "\" is not in the build; loading " + kFirstMap);
    }
  }
  LoadScene(kFirstMap, nullptr);
}

bool NvSceneManager::IsMapScene(const std::string& name) const {
  // A negative index means the build has no scene of that name.
  if (gameObject()->world().scenes().GetBuildIndex(name) < 0) return false;
  // The scene this manager lives in stays loaded: loading it beside itself
  // would double every service.
  Scene* own = gameObject()->scene();
  return !own || own->name() != name;
}

void NvSceneManager::LoadScene(const std::string& sceneName, std::function<void()> onLoaded) {
  SceneManager& sm = gameObject()->world().scenes();
  if (_loading) {
    Debug::LogWarning("[NvSceneManager] map change to \"" + sceneName + "\" ignored: another map is still loading");
    return;
  }
  if (!IsMapScene(sceneName)) {
    Debug::LogError("[NvSceneManager] no map scene named \"" + sceneName + "\"; staying here");
    return;
  }
  // Must come before the unload: the map's name and its trainers' state are read from the scene
  // still loaded.
  SaveThisScene();
  Scene* leaving = loadedScene();
  if (leaving && sm.GetActiveScene() == leaving) sm.UnloadSceneAsync(leaving);
  _pending = sm.LoadSceneAsync(sceneName, LoadSceneMode::Additive);
  // Leaves before _loading is set, so a load that did not begin does not block later ones.
  if (!_pending) return;
  // Holds the new map back until OnDisplay, when the loading screen covers the view.
  _pending->allowSceneActivation = false;
  _loading = true;
  _loadingName = sceneName;
  ++_change;
  // Copies the name and callback, since it runs after this method has returned.
  auto display = [this, sceneName, onLoaded] { OnDisplay(sceneName, onLoaded); };
  if (loadingScreen)
    loadingScreen->Display(display);
  else
    InvokeCallback(0.5f, display);
  // Level rule: leaving a map whose build index is above the level raises it once.
  int leavingIndex = -1;
  if (AGame* g = AGAME.get())
    if (g->nvSceneManager && g->nvSceneManager->loadedScene())
      leavingIndex = g->nvSceneManager->loadedScene()->buildIndex();
  // At level 1, leaving index 3 calls NextLevel once, not twice. With no map the index stays -1,
  // which no level of 0 or more is below.
  if (dataManager()->GetLevel() < leavingIndex) dataManager()->NextLevel();
}

void NvSceneManager::OnDisplay(std::string sceneName, std::function<void()> onLoaded) {
  if (!_pending) return;
  _pending->allowSceneActivation = true;
  double t0 = Time::timeAsDouble();
  Ref<NvSceneManager> self(this);
  _pending->completed.AddListener([self, sceneName, onLoaded, t0](AsyncOperation&) {
    NvSceneManager* me = self.get();
    if (!me) return;
    SceneManager& sm = me->gameObject()->world().scenes();
    me->_loadedScene = me->GetLoadedSceneByPathOrName(sceneName);
    if (me->_loadedScene) sm.SetActiveScene(me->_loadedScene);
    // Cleared before onLoaded runs: a LoadScene made from there would otherwise be refused as
    // still loading.
    me->_pending.reset();
    me->_loading = false;
    me->_loadingName.clear();
    float elapsed = static_cast<float>(Time::timeAsDouble() - t0);
    me->InitScene();
    if (onLoaded) onLoaded();
    const int change = me->_change;
    // The screen stays for at least one more second: a load of 0.3 s waits 1 s, one of 2.5 s waits
    // another 2.5 s.
    me->InvokeCallback(std::max(elapsed, 1.0f), [self, change] {
      NvSceneManager* m = self.get();
      // A newer change owns the loading screen now and ends it itself.
      if (!m || m->_change != change) return;
      if (m->loadingScreen) m->loadingScreen->Hide();
      if (m->dataManager()->GetLevel() >= 2 && m->AGAME && m->AGAME->ratePopup) m->AGAME->ratePopup->Show(-1);
    });
  });
}

void NvSceneManager::SaveThisScene() {
  if (!dataManager()->SaveGameExist()) {
    // Without a save, data starts empty, so entries held in memory from before do not enter the
    // new one.
    data = DataGame{};
  } else if (!_dataRead) {
    // Paused or quit before the home state read the save: keep what it holds.
    data = dataManager()->GetSaveGame();
  }
  _dataRead = true;
  Scene* s = loadedScene();
  std::string name = s ? s->name() : std::string();
  DataScene* entry = nullptr;
  for (auto& e : data.dataScenes)
    if (e.nameScene == name) {
      entry = &e;
      break;
    }
  if (entry) {
    // The old entry is passed in so that trainers beaten on earlier visits stay listed.
    entry->idTrainerDefeated = GetIdTrainerDefeated(*entry);
  } else if (s) {
    data.dataScenes.push_back(DataScene{name, GetIdTrainerDefeated()});
  }
  // With no map loaded, the last map already stored is kept.
  if (s) data.lastScene = name;
  dataManager()->SaveGame(data);
}

std::vector<std::string> NvSceneManager::GetIdTrainerDefeated() { return GetIdTrainerDefeated(DataScene{}); }

std::vector<std::string> NvSceneManager::GetIdTrainerDefeated(const DataScene& dataScene) {
  std::vector<std::string> out;
  // With no source to ask, the stored list is returned unchanged, so saving does not erase it.
  if (!trainerSource) return dataScene.idTrainerDefeated;
  for (auto& t : trainerSource()) {
    std::string id = TrainerId(t.objectName);
    bool listed = std::find(dataScene.idTrainerDefeated.begin(), dataScene.idTrainerDefeated.end(), id) !=
                  dataScene.idTrainerDefeated.end();
    // Keeps a trainer beaten now or listed before. A stored id with no trainer in the source drops
    // out.
    if (t.looser || listed) out.push_back(id);
  }
  return out;
}

void NvSceneManager::InitScene() {
  Scene* s = loadedScene();
  if (!s || !trainerSource) return;
  const DataScene* entry = nullptr;
  for (auto& e : data.dataScenes)
    if (e.nameScene == s->name()) entry = &e;
  if (!entry) return;
  auto trainers = trainerSource();
  // Arena champions are passed over, so they stay unmarked even when their id is stored.
  for (auto& id : entry->idTrainerDefeated)
    for (auto& t : trainers)
      if (t.objectName == kTrainerPrefix + id && !t.arenaChampion && t.markBeaten) t.markBeaten();
}

Scene* NvSceneManager::GetLoadedSceneByPathOrName(const std::string& pathOrName) {
  return gameObject()->world().scenes().GetSceneByName(pathOrName);
}

void NvSceneManager::OnApplicationPause(bool paused) {
  // A mobile system can end a paused application without a quit call, so progress is written here
  // too.
  if (paused) SaveThisScene();
}

void NvSceneManager::OnApplicationQuit() {
  NVBehaviour::OnApplicationQuit();
  SaveThisScene();
}

// ---- LoadingScreen ----------------------------------------------------------

void LoadingScreen::Awake() {
  AMenu::Awake();
  FadeAll(1, 0, nullptr);
}

void LoadingScreen::Display(std::function<void()> onDisplay) {
  // Activated first, because the callback after the fade belongs to this object and does not run
  // while it is off.
  AMenu::Display();
  FadeAll(1, 0.5f, std::move(onDisplay));
}

void LoadingScreen::Hide() {
  // Shown again during the fade-out: stay. Switching off here would also end
  // the pending fade-in callback, and with it the map change waiting on it.
  const int fade = _fade + 1;
  // FadeAll adds one to _fade, so fade already holds the number this fade-out will get; a later
  // Display raises it further and the test fails.
  FadeAll(0, 0.5f, [this, fade] {
    if (_fade == fade) AMenu::Hide();
  });
}

void LoadingScreen::FadeAll(float alphaEnd, float duration, std::function<void()> onComplete) {
  _alpha = alphaEnd;
  ++_fade;
  // Texts fade with the images (the map's name on the screen).
  for (Graphic* image : gameObject()->GetComponentsInChildren<Graphic>()) {
    // A fade still running is finished first, so the new one starts from its end.
    DOKill(image, true);
    DOFade(image, alphaEnd, duration).SetEase(Ease::Linear);
  }
  // Timed by its own delay rather than by a tween, so it runs even when there is no graphic to
  // fade.
  if (onComplete) InvokeCallback(duration, std::move(onComplete));
}

}  // namespace cf
