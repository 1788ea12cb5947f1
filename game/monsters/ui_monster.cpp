/*
 * Switches the parts of a monster's status widget as the monster's state changes. Awake finds the
 * monster among the parents, shows the collapsed look and subscribes; each event then runs
 * OnStateChanged, which recolours, collapses or expands, and swaps the statistics with the capture
 * bar. Start adds the side colour and the evolved mark.
 */
#include "game/monsters/ui_monster.h"

#include "engine/ui/image.h"
#include "game/monsters/capture_bar.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_stat.h"
#include "game/monsters/ui_monster_hp.h"
#include "game/monsters/ui_monster_lvl.h"

namespace cf {

namespace {
void Show(Component* c, bool show) {
  if (c) c->gameObject()->SetActive(show);
}
}  // namespace

void UiMonster::Awake() {
  NVBehaviour::Awake();
  _monster = Ref<Monster>(GetComponentInParent<Monster>(true));
  Monster* m = _monster.get();
  if (!m) {
    gameObject()->SetActive(false);
    return;
  }
  CollapseUi(true);
  // The callback holds a Ref and tests it, so an event that comes after the widget is gone does
  // nothing.
  Ref<UiMonster> self(this);
  _stateListener = m->onMonsterStateChanged.AddListener([self](BaseMonster::MonsterState state) {
    if (self) self->OnStateChanged(state);
  });
}

void UiMonster::Start() {
  UpdateUiColor();
  Monster* m = _monster.get();
  if (m && m->stat() && m->stat()->isEvolution && iEvolvedOverlay) iEvolvedOverlay->gameObject()->SetActive(true);
}

void UiMonster::OnDestroy() {
  NVBehaviour::OnDestroy();
  // A widget that found no monster never subscribed, and its empty _monster skips the removal.
  if (Monster* m = _monster.get()) m->onMonsterStateChanged.RemoveListener(_stateListener);
}

void UiMonster::UpdateUiColor() {
  Monster* m = _monster.get();
  CF_FAIL_NULL(m);
  SetUiColor(m->isAlly() ? allyColor : enemyColor);
}

// Both level widgets are tinted, so the colour stays the same when the widget collapses or
// expands.
void UiMonster::SetUiColor(Color color) {
  if (UiMonsterLvl* l = uiMonsterLvl.get())
    if (l->iBackGround) l->iBackGround->color = color;
  if (UiMonsterLvl* l = uiCollapsedMonsterLvl.get())
    if (l->iBackGround) l->iBackGround->color = color;
  if (UIMonsterHp* hp = uIMonsterHp.get())
    if (hp->iHpBar) hp->iHpBar->color = color;
}

void UiMonster::ShowCaptureBar(bool show) {
  Show(uiCaptureBar.get(), show);
  if (GameObject* stats = uiMonsterStats.get()) stats->SetActive(!show);
}

void UiMonster::CollapseUi(bool collapse) {
  Show(uiCollapsedMonsterLvl.get(), collapse);
  Show(uiMonsterLvl.get(), !collapse);
  Show(uIMonsterHp.get(), !collapse);
}

void UiMonster::OnStateChanged(BaseMonster::MonsterState state) {
  using S = BaseMonster::MonsterState;
  // The side is read again at each change, so a monster that has joined the team gets its new
  // tint.
  UpdateUiColor();
  CollapseUi(state == S::Follow || state == S::Wild);
  ShowCaptureBar(state == S::Capture);
  // Has to follow ShowCaptureBar, which has just switched the statistics on because the state is
  // not Capture.
  if (state == S::none) {
    if (GameObject* stats = uiMonsterStats.get()) stats->SetActive(false);
    Show(uiCaptureBar.get(), false);
  }
}

}  // namespace cf
