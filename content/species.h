#pragma once
// The monster species: statistics, evolution lines, names and the few look
// parameters their models and icons are made from.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/resources/sprite.h"

namespace cf::content {

// What grows on top of (or beside) a species' round body.
enum class Crest : std::uint8_t { None, Ears, Horns, Spikes, Antennae, Fins };

struct SpeciesDef {
  const char* name;
  // MonsterStat values.
  int pv;
  float attackRate;
  float damage;
  int idEvolve;  // -1: no evolved form
  int levelEvolve;
  int levelSuperEvolve;  // 0: no super-evolution
  bool isEvolution;
  float tauxCapture;
  // Look.
  Color body;
  Color belly;
  Color eyes;
  float size;  // body scale, 1 for a first form
  Crest crest;
};

// Species id n is entry n.
const std::vector<SpeciesDef>& Species();

inline constexpr const char* kMonsterBodyPath = "Templates/MonsterBody";
inline constexpr const char* kChaseNavSetting = "ChaseNavSetting";
inline constexpr const char* kWildNavSetting = "WildNavSetting";
inline constexpr const char* kFollowNavSetting = "FollowNavSetting";
inline constexpr const char* kBattleNavSetting = "BattleNavSetting";

// The species models' animation: an attack lands kAttackHitTime seconds into
// its clip, well inside the quickest attack interval.
inline constexpr float kAttackClipLength = 0.6f;
inline constexpr float kAttackHitTime = 0.3f;
inline constexpr float kWalkClipLength = 0.8f;

// "Monster/MonsterN" models, "MonstersIcon/MonsterIconN" icons and the wild
// monsters' navigation settings.
void RegisterSpecies();
// The monster body the roster, spawners, trainers and traders instantiate,
// and the effects it spawns (kFx* paths).
void RegisterMonsterBody();

inline constexpr const char* kFxHitPath = "Fx/MonsterHit";
inline constexpr const char* kFxDeathPath = "Fx/MonsterDeath";
inline constexpr const char* kFxStunPath = "Fx/MonsterStun";
inline constexpr const char* kFxHealingPath = "Fx/MonsterHealing";
inline constexpr const char* kFxDamagePath = "Fx/MonsterDamage";

// A square RGBA picture of the species: round body, belly, eyes and crest on a
// clear background. The same species always gives the same pixels.
// Size of the registered icons ("MonstersIcon/MonsterIcon" + n), which are drawn when first shown.
constexpr int kMonsterIconSize = 64;
std::shared_ptr<Sprite> DrawMonsterIcon(const SpeciesDef& s, int size = kMonsterIconSize);

}  // namespace cf::content
