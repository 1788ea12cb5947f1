#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Monster;

// The player's avatar. For now it holds what the roster needs: the monsters
// walking behind it, in roster order (follower i belongs to roster record i),
// and the walk events. Walking, touch control and the follow formation are
// added on top of these members.
class Character : public NVBehaviour {
 public:
  // A walk begins; a walk ends; the avatar is being destroyed.
  Event<> startMove;
  Event<> endMove;
  Event<> onDestroy;

  // The followers list itself (battle arenas share it), not a copy.
  std::vector<Ref<Monster>>& allyMonster() { return _allyMonster; }
  void AddMonster(Monster* m);

 protected:
  std::vector<Ref<Monster>> _allyMonster;
};

}  // namespace cf
