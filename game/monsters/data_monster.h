#pragma once
#include "engine/storage/json.h"

namespace cf {

// The saved record of one owned monster.
struct DataMonster {
  int monsterID = 0;
  int monsterLvl = 1;
  float monsterExperience = 0;
  bool isSuperEvolve = false;

  DataMonster() = default;
  DataMonster(int id, int lvl, float xp = 0, bool superEvolve = false)
      : monsterID(id), monsterLvl(lvl), monsterExperience(xp), isSuperEvolve(superEvolve) {}
  bool operator==(const DataMonster&) const = default;
};

void to_json(Json& j, const DataMonster& d);
// Members missing from the text keep the constructor's values; others are ignored.
void from_json(const Json& j, DataMonster& d);

}  // namespace cf
