/*
 * Turns an animation event into a ground-dependent step sound. OnMessage accepts a single event
 * name and hands over to Footstep, which finds the ground by a ray, maps its layer through
 * FootstepPrefix and plays a variant. A miss, an unmapped layer or an absent sound manager ends
 * the step silently.
 */
#include "game/world/character_animation.h"

#include <string>

#include "engine/physics/physics.h"
#include "game/services/sound_manager.h"

namespace cf {

const char* CharacterAnimation::FootstepPrefix(int layer) {
  switch (layer) {
    case 19: return "Footstep_Concrete";
    case 20: return "Footstep_Grass";
    case 21: return "Footstep_Wood";
    case 22: return "Footstep_Stone";
    case 23: return "Footstep_Snow";
    case 24: return "Footstep_Metal";
    case 25: return "Footstep_Sand";
    default: return nullptr;
  }
}

void CharacterAnimation::Footstep() {
  RaycastHit hit;
  // The ray starts slightly above the model's origin, so ground level with the feet still lies
  // ahead of it.
  const Vector3 origin = transform()->position() + Vector3::up() * 0.1f;
  if (!Physics::Raycast(origin, Vector3::down(), hit, 10.0f, kGroundMask)) return;
  const char* prefix = hit.collider ? FootstepPrefix(hit.collider->gameObject()->layer) : nullptr;
  if (!prefix) return;
  // The integer range excludes its upper bound, so n runs from 1 to 4, as in "Footstep_Wood3".
  const int n = Random::Range(1, 5);
  const float pitch = Random::Range(0.8f, 1.2f);
  if (auto* s = Sounds()) s->PlayEffect(std::string(prefix) + std::to_string(n), 0.1f, pitch, "", 0.03f);
}

bool CharacterAnimation::OnMessage(std::string_view name) {
  if (name != "Footstep") return false;
  Footstep();
  return true;
}

}  // namespace cf
