#pragma once
// The potions of fights: the thrown bottle with its burst, and the avatar's
// thrower with its aiming line and marker.
#include "engine/core/engine.h"

namespace cf {
class Character;
class CombatCharacter;
}  // namespace cf

namespace cf::content {

// The thrown potion: bottle (first child, tinted and spinning), a trigger
// sphere that waits disabled until the burst, and the burst effect.
PrefabRef PotionTemplate();
// The flash where a potion bursts; it goes away by itself.
PrefabRef PotionBurstTemplate();
// Gives the avatar its potion thrower: the two-point aiming line on the
// avatar, the thrower, and the aiming marker as a root object of the scene
// being built (a child of the avatar would shrink with it in fights).
CombatCharacter* AddPotionThrower(Character* avatar);

}  // namespace cf::content
