#pragma once
#include "engine/storage/json.h"

namespace cf {

// The saved record of one owned monster.
struct DataMonster {
  // A damaged record (huge experience, a level far below zero) would otherwise
  // keep one conversion busy for billions of steps; no real game gets near it.
  static constexpr int MAX_LEVELS_PER_CONVERSION = 100000;

  int monsterID = 0;
  int monsterLvl = 1;
  float monsterExperience = 0;
  bool isSuperEvolve = false;

  DataMonster() = default;
  DataMonster(int id, int lvl, float xp = 0, bool superEvolve = false)
      : monsterID(id), monsterLvl(lvl), monsterExperience(xp), isSuperEvolve(superEvolve) {}
  bool operator==(const DataMonster&) const = default;

  // Turns gathered experience into levels (leaving level L costs L), without
  // events: for owned monsters that are not walking behind the avatar.
  void UseXpForLevels();
};

// A whole number from a stored value, held at the int range's ends instead of
// wrapping or converting out of range (NaN reads 0); a non-number throws.
int StoredInt(const Json& v);

void to_json(Json& j, const DataMonster& d);
// Members missing from the text keep the constructor's values; others are ignored.
void from_json(const Json& j, DataMonster& d);

}  // namespace cf
