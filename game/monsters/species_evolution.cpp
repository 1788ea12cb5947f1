/*
 * Reads a species' evolution data by building its model for a moment, copying the MonsterStat
 * fields and destroying the model again. Results go into a map kept per world, so later calls for
 * the same id return from there.
 */
#include "game/monsters/species_evolution.h"

#include <map>

#include "engine/core/world_slot.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/monster_stat.h"

namespace cf {

SpeciesEvolution GetSpeciesEvolution(int id) {
  auto& cache = PerWorld<std::map<int, SpeciesEvolution>>();
  if (auto it = cache.find(id); it != cache.end()) return it->second;
  SpeciesEvolution out;
  PrefabRef model = NVBehaviour::RESOURCESMANAGER ? NVBehaviour::RESOURCESMANAGER->GetMonster(id) : nullptr;
  if (model) {
    // Built under an inactive holder, so none of its components wakes up.
    GameObject* holder = GameObject::Create("SpeciesRead");
    holder->SetActive(false);
    GameObject* go = Instantiate(*model, holder->transform());
    // The argument true includes inactive objects, which everything under the holder is.
    if (const MonsterStat* s = go ? go->GetComponentInChildren<MonsterStat>(true) : nullptr) {
      out.found = true;
      out.canEvolve = s->canEvolve;
      out.idEvolve = s->idEvolve;
      out.levelEvolve = s->levelEvolve;
      out.levelSuperEvolve = s->levelSuperEvolve;
      out.isEvolution = s->isEvolution;
    }
    // The holder goes within this call; s points into it, so the fields have to be copied before.
    DestroyImmediate(holder);
  }
  // Misses are stored too, with found still false.
  cache[id] = out;
  return out;
}

}  // namespace cf
