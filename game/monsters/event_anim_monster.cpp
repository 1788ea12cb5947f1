#include "game/monsters/event_anim_monster.h"

#include <string>

#include "game/monsters/base_monster.h"
#include "game/services/sound_manager.h"

namespace cf {

void EventAnimMonster::Awake() {
  NVBehaviour::Awake();
  _monster = Ref<BaseMonster>(GetComponentInParent<BaseMonster>(true));
}

void EventAnimMonster::HitTarget() {
  BaseMonster* m = _monster.get();
  CF_FAIL_NULL(m);
  const int n = Random::Range(1, PUNCH_SOUNDS + 1);
  const float pitch = Random::Range(0.8f, 1.2f);
  if (SoundManager* s = Sounds()) s->PlayEffect("Punch" + std::to_string(n), 1, pitch);
  // The blow lands even when the target died in the meantime, but a monster
  // beaten while its swing was under way lands nothing: otherwise a fight
  // already won could still be lost to the loser's last blow.
  if (m->pv() <= 0) return;
  if (BaseMonster* t = m->target()) t->TakeDommage(m->damage());
}

bool EventAnimMonster::OnMessage(std::string_view name) {
  if (name != "HitTarget") return false;
  HitTarget();
  return true;
}

}  // namespace cf
