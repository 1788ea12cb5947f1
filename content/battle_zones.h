#pragma once
#include <string>
// The fight content: the battle coordinator of the main scene, the wild
// battle zones the maps hold and the floating experience text.
#include "engine/core/engine.h"

namespace cf {
class BattleSystem;
class TrainerBattleZone;
class WildBattleZone;
}  // namespace cf

namespace cf::content {

// Where the fighters stand, relative to a zone (the zone comes to the avatar
// when a fight starts): the avatar at the back, the team in a row in front of
// it, the enemy facing them.
inline constexpr Vector3 kArenaPlayerMarker{0, 0, -3.0f};
inline constexpr float kArenaAllyRow = -0.8f;
inline constexpr float kArenaEnemyRow = 2.2f;
inline constexpr float kArenaSpacing = 1.5f;
// A trainer stands behind its monsters.
inline constexpr float kArenaTrainerRow = 4.2f;

// A wild battle zone at center under parent, resting inactive as zones do:
// the avatar's marker, three team markers, three enemy markers (the enemy's
// place is the middle one), the arena camera and the experience text.
WildBattleZone* AddWildBattleZone(Transform* parent, Vector3 center);
// A trainer battle zone at center, resting inactive; it stays where it is put:
// the avatar's and the trainer's markers, three markers for each side's
// monsters, the arena camera and the experience text.
TrainerBattleZone* AddTrainerBattleZone(Transform* parent, Vector3 center);
// The main scene's battle coordinator, on an object of its own.
BattleSystem* AddBattleSystem(Transform* parent = nullptr);
// The "+N" that rises over a monster gaining experience (a TextXpEffect).
PrefabRef FxGainXpTemplate();
// A floating number over a monster ("+N" experience, "-N" damage): it grows
// in, rises `rise` over `riseTime` seconds and goes.
PrefabRef FloatingNumberTemplate(const std::string& name, Color color, const std::string& prefix, float rise,
                                 float riseTime, int fontSize);

}  // namespace cf::content
