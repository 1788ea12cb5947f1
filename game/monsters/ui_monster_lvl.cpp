/*
 * Shows a live monster's level number and animates its experience gauge. Awake subscribes to the
 * monster's experience and level events, Start shows the first values, and DisplayXp moves the
 * gauge, with a detour through full when the fraction has dropped. CompleteAnimations brings
 * running tweens to their end before a new one starts or the widget is disabled.
 */
#include "game/monsters/ui_monster_lvl.h"

#include <string>

#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/framework/ui_tweens.h"
#include "game/monsters/monster.h"

namespace cf {

void UiMonsterLvl::Awake() {
  NVBehaviour::Awake();
  _monster = Ref<Monster>(GetComponentInParent<Monster>(true));
  Monster* m = _monster.get();
  CF_FAIL_NULL(m);
  Ref<UiMonsterLvl> self(this);
  _xpListener = m->onXpGained.AddListener([self](float ratio) {
    if (self) self->DisplayXp(ratio);
  });
  _lvlListener = m->onLvlUp.AddListener([self](float) {
    if (self) self->DisplayLevel();
  });
}

void UiMonsterLvl::Start() {
  DisplayLevel();
  if (Monster* m = _monster.get()) DisplayXp(BaseMonster::GetJaugeXp(m->lvl(), m->xp()));
}

void UiMonsterLvl::OnDisable() { CompleteAnimations(); }

void UiMonsterLvl::OnDestroy() {
  NVBehaviour::OnDestroy();
  if (Monster* m = _monster.get()) {
    m->onXpGained.RemoveListener(_xpListener);
    m->onLvlUp.RemoveListener(_lvlListener);
  }
}

void UiMonsterLvl::DisplayLevel() {
  Monster* m = _monster.get();
  if (m && tLevel) tLevel->text = std::to_string(m->lvl());
}

void UiMonsterLvl::CompleteAnimations() {
  // Completing the run to full starts the refill, so finish what that starts
  // too (the longest chain is two tweens long).
  if (Image* gauge = ixpGauge.get())
    for (int round = 0; round < 3; ++round)
      if (DOKill(gauge, true) == 0) break;
  // Comes after the gauge, because finishing a run to full starts a scale pulse that must be
  // finished as well.
  DOKill(transform(), true);
}

void UiMonsterLvl::DisplayXp(float ratio) {
  Image* gauge = ixpGauge.get();
  if (!_monster || !gauge) return;
  // The comparison below needs the settled fill. With the gauge at 0.4 on its way to 0.8, a new
  // ratio of 0.5 would otherwise pass for a gain within the level.
  CompleteAnimations();
  // A lower fraction means a new level. From 0.8 to 0.3 the gauge fills to 1 in 0.5 s, drops to 0,
  // then climbs to 0.3 in another 0.5 s.
  if (ratio < gauge->fillAmount()) {
    Ref<UiMonsterLvl> self(this);
    DOFillAmount(gauge, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([self, ratio] {
      UiMonsterLvl* me = self.get();
      Image* g = me ? me->ixpGauge.get() : nullptr;
      if (!g) return;
      me->LevelUpAnimation();
      g->SetFillAmount(0);
      DOFillAmount(g, ratio, 0.5f);
    });
  } else {
    DOFillAmount(gauge, ratio, 1.0f);
  }
}

void UiMonsterLvl::LevelUpAnimation() {
  // The current scale is taken as the rest scale, so an earlier pulse must be over, or the widget
  // would stay enlarged; DisplayXp sees to that through CompleteAnimations.
  Vector3 rest = transform()->localScale();
  transform()->SetLocalScale(rest * 1.5f);
  DOScale(transform(), rest, 0.5f);
}

}  // namespace cf
