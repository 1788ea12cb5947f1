/*
 * Names the map for the player, on arrival and while travelling. Both behaviours poll the scene
 * manager in Update and remember the last name they showed, so a text is written once per change
 * of map and not on each frame. Titles go through MapTitle in both, and the banner adds the level
 * range that WildLevelsOf gathers from the scene's spawners.
 */
#include "game/flow/map_banner.h"

#include <algorithm>

#include "engine/core/world_slot.h"
#include "engine/ui/text.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/services/i18n_manager.h"
#include "game/world/monster_spawner.h"

namespace cf {

MapLevels WildLevelsOf(Scene* scene) {
  MapLevels r;
  if (!scene) return r;
  const int loop = NVBehaviour::DATAMANAGER ? NVBehaviour::DATAMANAGER->GetLoopNumber() : 0;
  const int bonus = MonsterSpawner::LEVEL_BONUS_PER_LOOP * loop;
  for (GameObject* root : scene->GetRootGameObjects())
    for (MonsterSpawner* s : root->GetComponentsInChildren<MonsterSpawner>(true))
      for (const auto& e : s->_dataSpawn) {
        // min must be settled before max, because known() tests max: while it is 0, the first
        // entry sets min outright. Entries 4-6 and then 2-5 with no bonus give 4-6, then 2-6. With
        // max raised first, min would stick at its initial 0.
        r.min = r.known() ? std::min(r.min, e.minLevel + bonus) : e.minLevel + bonus;
        r.max = std::max(r.max, e.maxLevel + bonus);
      }
  return r;
}

std::function<std::string(const std::string&)>& MapTitleSource() {
  // The run's content fills it in: a bare world (a test's) reads scene names.
  struct Source {
    std::function<std::string(const std::string&)> fn;
  };
  return PerWorld<Source>().fn;
}

std::string MapTitle(const std::string& scene) {
  auto& source = MapTitleSource();
  std::string t = source ? source(scene) : std::string();
  // A source that has no title for this scene may answer an empty string.
  return t.empty() ? scene : t;
}

void MapBanner::Announce(Scene* scene) {
  if (!scene) return;
  // Update compares against this name, so it is set even when the texts are missing.
  _announced = scene->name();
  if (title) title->text = MapTitle(scene->name());
  const MapLevels lv = WildLevelsOf(scene);
  if (levels)
    levels->text = lv.known() ? Tr("wild_levels") + std::to_string(lv.min) + "-" + std::to_string(lv.max) : "";
  // Only the children are switched: the banner's own object stays active, so Update can hide them
  // later.
  for (Transform* c : transform()->children()) c->gameObject()->SetActive(true);
  _hideAt = Time::unscaledTime() + SHOW_SECONDS;
}

void MapBanner::Update() {
  Game* g = GAME.get();
  NvSceneManager* sm = g ? g->nvSceneManager.get() : nullptr;
  if (!sm) return;
  Scene* s = sm->loadedScene();
  // Announced once the player can see the map: in play, the loading screen gone.
  const bool visible = g->state() == Game::States::Playing && !sm->loading() &&
                       !(sm->loadingScreen && sm->loadingScreen->gameObject()->activeSelf());
  if (s && visible && s->name() != _announced) Announce(s);
  // -1 means nothing is waiting to be hidden. Unscaled time lets the banner go even while game
  // time is slowed or stopped.
  if (_hideAt >= 0 && Time::unscaledTime() >= _hideAt) {
    _hideAt = -1;
    for (Transform* c : transform()->children()) c->gameObject()->SetActive(false);
  }
}

void LoadingTitle::Update() {
  Game* g = GAME.get();
  NvSceneManager* sm = g ? g->nvSceneManager.get() : nullptr;
  if (!sm || !text) return;
  // The name stays while the screen fades out after the load.
  const std::string& next = sm->loadingSceneName();
  if (next.empty() || next == _shown) return;
  _shown = next;
  text->text = Tr("loading_map") + MapTitle(next);
}

}  // namespace cf
