#pragma once
#include "game/framework/nv_behaviour.h"
#include "game/monsters/base_monster.h"

namespace cf {

class CaptureBar;
class Image;
class Monster;
class UIMonsterHp;
class UiMonsterLvl;

// The root of the status widget above every monster. It picks which parts show
// from the monster's state and tints them by side (team or not):
//
//   state          collapsed level  full level + health  statistics  capture bar
//   Follow, Wild   shown            hidden               shown       hidden
//   Battle         hidden           shown                shown       hidden
//   Capture        hidden           shown                hidden      shown
//   none           hidden           shown                hidden      hidden
class UiMonster : public NVBehaviour {
 public:
  Color allyColor{0, 0, 1, 1};
  Color enemyColor{1, 0, 0, 1};
  // Set in the template.
  Ref<GameObject> uiMonsterStats;
  Ref<CaptureBar> uiCaptureBar;
  Ref<UiMonsterLvl> uiMonsterLvl;
  Ref<UIMonsterHp> uIMonsterHp;
  Ref<UiMonsterLvl> uiCollapsedMonsterLvl;
  // Mark of an evolved species, hidden in the template.
  Ref<Image> iEvolvedOverlay;

  // On creation: finds its monster (a widget outside any monster switches
  // itself off), collapses and follows the monster's state changes.
  void Awake() override;
  // First frame: the monster is initialised, so its side and species are known.
  void Start() override;
  void OnDestroy() override;

  // Team colour when the monster walks behind the avatar, enemy colour otherwise.
  void UpdateUiColor();
  void SetUiColor(Color color);
  void ShowCaptureBar(bool show);
  void CollapseUi(bool collapse);

  Monster* monster() const { return _monster.get(); }

 private:
  void OnStateChanged(BaseMonster::MonsterState state);
  Ref<Monster> _monster;
  ListenerId _stateListener = 0;
};

}  // namespace cf
