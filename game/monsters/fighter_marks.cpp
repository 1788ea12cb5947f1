/*
 * Turns two events of a monster, a state change and damage, into what the player sees of a fight.
 * OnState switches the ring and moves the widget, and records whether a battle is on; OnDamaged
 * relies on that to decide whether a hit is shown. _lastPv links the two, as the health that the
 * next loss is measured from.
 */
#include "game/monsters/fighter_marks.h"

#include <cmath>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/monsters/monster.h"
#include "game/monsters/text_xp_effect.h"

namespace cf {

namespace {
constexpr const char* kEmission = "_EmissionColor";
}

void FighterMarks::Awake() {
  NVBehaviour::Awake();
  _monster = Ref<Monster>(GetComponent<Monster>());
  // Taken before a fight can move the holder; OnState puts it back here outside battle.
  if (widgetHolder) _widgetRest = widgetHolder->localPosition();
  if (ring) ring->gameObject()->SetActive(false);
  Monster* m = _monster.get();
  CF_FAIL_NULL(m);
  Ref<FighterMarks> self(this);
  _stateListener = m->onMonsterStateChanged.AddListener([self](BaseMonster::MonsterState s) {
    if (self) self->OnState(s);
  });
  _damageListener = m->onMonsterDamaged.AddListener([self](Monster*) {
    if (self) self->OnDamaged();
  });
}

void FighterMarks::OnDestroy() {
  if (Monster* m = _monster.get()) {
    m->onMonsterStateChanged.RemoveListener(_stateListener);
    m->onMonsterDamaged.RemoveListener(_damageListener);
  }
  NVBehaviour::OnDestroy();
}

void FighterMarks::OnState(BaseMonster::MonsterState state) {
  Monster* m = _monster.get();
  CF_FAIL_NULL(m);
  _inFight = state == BaseMonster::MonsterState::Battle;
  // A fresh starting point, so health changed before this state is not counted in the next hit.
  _lastPv = m->pv();
  const bool ally = m->isAlly();
  if (MeshRenderer* r = ring.get()) {
    r->gameObject()->SetActive(_inFight);
    if (auto mat = r->material()) mat->SetColor(ally ? allyColor : enemyColor);
  }
  if (Transform* h = widgetHolder.get()) h->SetLocalPosition(_inFight && ally ? ALLY_WIDGET_IN_FIGHT : _widgetRest);
}

// Added light on the body (its first child) for a moment: a tint would only
// darken the vertex colours.
void FighterMarks::Flash() {
  if (transform()->childCount() == 0) return;
  ++_flash;
  _flashOn = true;
  // Each flash remembers its number. With hits at 0 s and 0.05 s, the first callback at 0.08 s
  // finds 2 instead of 1 and does nothing; the second puts the light out at 0.13 s.
  const int flash = _flash;
  for (Renderer* r : transform()->GetChild(0)->gameObject()->GetComponentsInChildren<Renderer>(false))
    for (const auto& mat : r->materials())
      if (mat->HasProperty(kEmission)) mat->SetColor(kEmission, FLASH_LIGHT);
  Ref<FighterMarks> self(this);
  InvokeCallback(FLASH_TIME, [self, flash] {
    FighterMarks* me = self.get();
    // A later hit owns the light now and puts it out itself.
    if (!me || me->_flash != flash || me->transform()->childCount() == 0) return;
    // Inactive renderers are included here, so a part switched off during the flash does not come
    // back lit.
    for (Renderer* r : me->transform()->GetChild(0)->gameObject()->GetComponentsInChildren<Renderer>(true))
      for (const auto& mat : r->materials())
        if (mat->HasProperty(kEmission)) mat->SetColor(kEmission, Color::black());
    me->_flashOn = false;
  });
}

void FighterMarks::OnDamaged() {
  Monster* m = _monster.get();
  CF_FAIL_NULL(m);
  const float lost = _lastPv - m->pv();
  // Updated before the battle check, so losses outside a fight do not add to the first number
  // shown in one.
  _lastPv = m->pv();
  if (!_inFight) return;
  Flash();
  // A drop from 50 to 38.4 shows 12. A loss below 0.5 rounds to 0 and gives a flash without a
  // number.
  const int shown = static_cast<int>(std::lround(lost));
  if (shown <= 0 || !damageNumber) return;
  if (GameObject* fx = Instantiate(*damageNumber, transform()))
    if (auto* text = fx->GetComponent<TextXpEffect>()) text->LaunchEffect(shown);
}

}  // namespace cf
