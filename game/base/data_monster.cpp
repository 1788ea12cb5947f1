/*
 * Converts monster records to and from JSON and spends gathered experience on levels. Reading
 * resets the target first, then takes each whole number through StoredInt, so an oversized level
 * is clamped before UseXpForLevels can meet it.
 */
#include "game/base/data_monster.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace cf {

void DataMonster::UseXpForLevels() {
  for (int n = 0; n < MAX_LEVELS_PER_CONVERSION && monsterLvl < std::numeric_limits<int>::max(); ++n) {
    // Experience 10 at level 1 pays 1, 2, 3 and 4, ending at level 5 with 0 left. Written as a
    // negation so that NaN also stops the loop.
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

// Numbers beyond the int range come from a hand-edited or damaged save.
int StoredInt(const Json& v) {
  constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Unsigned goes first because is_number_integer is true for it too, and a huge value read as
  // signed could turn negative.
  if (v.is_number_unsigned()) return static_cast<int>(std::min<std::uint64_t>(v.get<std::uint64_t>(), hi));
  if (v.is_number_integer()) return static_cast<int>(std::clamp<std::int64_t>(v.get<std::int64_t>(), lo, hi));
  if (v.is_number_float()) {
    const double f = static_cast<double>(v.get<float>());
    if (!(f == f)) return 0;
    // Clamped as double, since float would round 2147483647 up to 2147483648, outside int.
    return static_cast<int>(std::clamp(f, static_cast<double>(lo), static_cast<double>(hi)));
  }
  return v.get<int>();
}

void from_json(const Json& j, DataMonster& d) {
  d = DataMonster();
  if (!j.is_object()) throw Json::type_error::create(302, "DataMonster must be an object", &j);
  if (j.contains("monsterID")) d.monsterID = StoredInt(j.at("monsterID"));
  if (j.contains("monsterLvl")) d.monsterLvl = StoredInt(j.at("monsterLvl"));
  if (j.contains("monsterExperience")) d.monsterExperience = j.at("monsterExperience").get<float>();
  if (j.contains("isSuperEvolve")) d.isSuperEvolve = j.at("isSuperEvolve").get<bool>();
}

}  // namespace cf
