#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

// A trigger volume that tells scene actions when the avatar walks in or out
// while the player walks freely; in any other game mode contacts are ignored.
class CharacterTriggerEvent : public NVBehaviour {
 public:
  Event<> onCharacterTrigger;
  Event<> onCharacterTriggerExit;

  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

 private:
  bool Counts(Collider* other) const;
};

}  // namespace cf
