#pragma once
// The particles of the monsters' effects: sparks on a hit, a puff of smoke
// when one falls, stars circling a stunned one, rising sparkles for healing
// and embers for damage. Each is one particle system with a start colour.
#include "engine/core/math.h"

namespace cf {
class GameObject;
}

namespace cf::content::visuals {

enum class FxKind { Hit, Death, Stun, Healing, Damage, GoodCapture, BerryBurst };

// Adds the effect's particle system to an effect template's root.
void AddFxParticles(GameObject& root, FxKind kind);

// A portal's standing glow: a ring of light and sparkles rising from it, in
// the map's accent colour, so the way on shows from afar.
void AddPortalGlow(GameObject& portal, Color accent);

}  // namespace cf::content::visuals
