/*
 * Turns a monster's experience into levels and converts its record to and from JSON.
 */
#include "game/monsters/data_monster.h"

#include <limits>

namespace cf {

void DataMonster::UseXpForLevels() {
  // Each level costs its own number in experience: level 1 with 6 points pays 1, 2 and 3 and ends
  // at level 4 with 0.
  for (int n = 0; n < MAX_LEVELS_PER_CONVERSION && monsterLvl < std::numeric_limits<int>::max(); ++n) {
    // Written as a negation so that a NaN experience stops the loop too.
    if (!(monsterExperience >= static_cast<float>(monsterLvl))) return;
    monsterExperience -= static_cast<float>(monsterLvl);
    monsterLvl += 1;
  }
}

void to_json(Json& j, const DataMonster& d) {
  j = Json::object();
  j["monsterID"] = d.monsterID;
  j["monsterLvl"] = d.monsterLvl;
  j["monsterExperience"] = d.monsterExperience;
  j["isSuperEvolve"] = d.isSuperEvolve;
}

void from_json(const Json& j, DataMonster& d) {
  // Reset first, so a reused record keeps no old values.
  d = DataMonster();
  if (!j.is_object()) throw Json::type_error::create(302, "DataMonster must be an object", &j);
  if (j.contains("monsterID")) d.monsterID = j.at("monsterID").get<int>();
  if (j.contains("monsterLvl")) d.monsterLvl = j.at("monsterLvl").get<int>();
  if (j.contains("monsterExperience")) d.monsterExperience = j.at("monsterExperience").get<float>();
  if (j.contains("isSuperEvolve")) d.isSuperEvolve = j.at("isSuperEvolve").get<bool>();
}

}  // namespace cf
