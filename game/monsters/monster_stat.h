#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

// Base statistics and evolution data of one species. It sits on the root of
// the species model; each live monster reads the copy on its own model.
class MonsterStat : public NVBehaviour {
 public:
  int pv = 3;                // health at level 0
  float attackRate = 1.5f;   // seconds between two attacks
  float damage = 1.0f;       // one hit at level 0
  bool canEvolve = false;    // has an evolved form
  int idEvolve = 0;          // species id of that form
  int levelEvolve = 0;       // evolution is offered from this level
  int levelSuperEvolve = 0;  // super-evolution is offered from this level
  bool isEvolution = false;  // this species is itself an evolved form
  float tauxCapture = 0.2f;  // width of the capture bar's window
  // Model parts shown only on a super-evolved monster.
  std::vector<Ref<GameObject>> seElements;
};

}  // namespace cf
