#include "game/world/scene_transition.h"

#include "game/framework/data_manager.h"
#include "game/framework/a_game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

const char* ToString(SceneTransition::DestinationIdentifier id) {
  static const char* names[] = {"A", "B", "C", "D", "E"};
  auto i = static_cast<std::size_t>(id);
  return i < 5 ? names[i] : "?";
}

SceneTransition* SceneTransition::FindArrival(DestinationIdentifier id) {
  AGame* g = AGAME.get();
  Scene* map = g && g->nvSceneManager ? g->nvSceneManager->loadedScene() : nullptr;
  CF_FAIL_NULL(map, nullptr);
  // Only the new map counts: the map being left may not have finished unloading.
  for (GameObject* root : map->GetRootGameObjects())
    for (SceneTransition* t : root->GetComponentsInChildren<SceneTransition>())
      if (t->destinationIdentifier == id) return t;
  return nullptr;
}

void SceneTransition::Transition() {
  AGame* g = AGAME.get();
  if (!g || !g->nvSceneManager) return;
  NvSceneManager* loader = g->nvSceneManager.get();
  // A change the scene manager would refuse must not count a loop either.
  if (loader->loading() || !loader->IsMapScene(transitionScene)) {
    loader->LoadScene(transitionScene, nullptr);  // logs why nothing happens
    return;
  }
  if (isLast && dataManager()) dataManager()->AddLoop();
  // The lambda outlives this object: the map it belongs to unloads first.
  const DestinationIdentifier id = destinationIdentifier;
  const std::string from = gameObject()->name;
  loader->LoadScene(transitionScene, [id, from] {
    SceneTransition* arrival = FindArrival(id);
    Player* p = PLAYER.get();
    if (!arrival || !p) {
      Debug::LogWarning(std::string("[SceneTransition] no arrival point ") + ToString(id) + " for " + from);
      return;
    }
    p->SetSpawnPoint(arrival->spawnPoint ? arrival->spawnPoint.get() : arrival->gameObject());
    if (p->character) p->character->RespawnCharacter(p->spawnPoint);
  });
}

}  // namespace cf
