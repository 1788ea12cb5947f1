#include "game/monsters/ui_monster_hp.h"

#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "game/framework/ui_tweens.h"
#include "game/monsters/monster.h"

namespace cf {

void UIMonsterHp::Awake() {
  NVBehaviour::Awake();
  _monster = Ref<Monster>(GetComponentInParent<Monster>(true));
  Monster* m = _monster.get();
  CF_FAIL_NULL(m);
  Ref<UIMonsterHp> self(this);
  _damagedListener = m->onMonsterDamaged.AddListener([self](Monster*) {
    if (self) self->DisplayHps();
  });
  _deadListener = m->onMonsterDead.AddListener([self](Monster*) {
    if (self) self->gameObject()->SetActive(false);
  });
}

void UIMonsterHp::OnEnable() { DisplayHps(); }

void UIMonsterHp::OnDisable() {
  if (Image* delayed = iDelayedHpBar.get()) DOKill(delayed);
}

void UIMonsterHp::OnDestroy() {
  NVBehaviour::OnDestroy();
  if (Monster* m = _monster.get()) {
    m->onMonsterDamaged.RemoveListener(_damagedListener);
    m->onMonsterDead.RemoveListener(_deadListener);
  }
}

void UIMonsterHp::DisplayHps() {
  Monster* m = _monster.get();
  if (!m || !(m->maxPv() > 0)) return;
  // Fills show within 0..1: healed above the maximum reads full, below 0 empty.
  const float ratio = Mathf::Clamp01(m->pv() / m->maxPv());
  if (Image* bar = iHpBar.get()) bar->SetFillAmount(ratio);
  if (Image* delayed = iDelayedHpBar.get()) {
    // A new hit restarts the trail from where it is, rather than two tweens fighting.
    DOKill(delayed);
    DOFillAmount(delayed, ratio, 0.5f);
  }
}

}  // namespace cf
