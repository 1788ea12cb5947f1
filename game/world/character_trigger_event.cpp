/*
 * Filters collider contacts down to those of a Character in Free mode, then raises the matching
 * event.
 */
#include "game/world/character_trigger_event.h"

#include "engine/physics/collider.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

bool CharacterTriggerEvent::Counts(Collider* other) const {
  if (!other || !other->GetComponentInParent<Character>()) return false;
  // The mode is read at each contact, so an exit can be announced without its enter.
  return PLAYER && PLAYER->currentGameMode() == GameMode::Free;
}

void CharacterTriggerEvent::OnTriggerEnter(Collider* other) {
  if (Counts(other)) onCharacterTrigger.Invoke();
}

void CharacterTriggerEvent::OnTriggerExit(Collider* other) {
  if (Counts(other)) onCharacterTriggerExit.Invoke();
}

}  // namespace cf
