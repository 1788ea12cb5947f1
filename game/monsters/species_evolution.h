#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class MonsterStat;

// The evolution data of one species, as its model's MonsterStat gives it.
struct SpeciesEvolution {
  bool found = false;  // the catalogue had a model with statistics
  bool canEvolve = false;
  int idEvolve = 0;
  int levelEvolve = 0;
  int levelSuperEvolve = 0;
  bool isEvolution = false;
};

// Reading a species' statistics means building its model; the menus ask for
// them for every slot at every refresh, so each species is read once per
// world and remembered.
SpeciesEvolution GetSpeciesEvolution(int id);

}  // namespace cf
