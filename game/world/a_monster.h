#pragma once
#include <cstdint>

#include "game/base/data_monster.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Monster;

// What the world asks of a live monster: the roster makes, trades and saves
// followers, the avatar lines them up, the spawners fill their areas.
// BaseMonster implements it; the monsters are built on top of the world, so
// the world cannot name their class. It keeps them as the Parts' Monster
// handles all the same (the battle arenas share the avatar's list of them)
// and reaches one through Of.
class AMonster : public NVBehaviour {
 public:
  enum class MonsterState : std::int32_t { none = 0, Follow = 1, Battle = 2, Wild = 3, Capture = 4 };

  // How far a follower walks behind the one in front of it.
  static constexpr float FOLLOW_DISTANCE = 2.7f;

  virtual int id() const = 0;
  virtual int lvl() const = 0;
  virtual float xp() const = 0;
  virtual bool isSuperEvolve() const = 0;
  virtual MonsterState currentState() const = 0;
  virtual void InitMonster(int id, int lvl, MonsterState state) = 0;
  virtual void InitMonster(const DataMonster& data, MonsterState state) = 0;
  virtual void ChangeStateMonster(MonsterState state) = 0;
  virtual void TpMonster(Vector3 pos) = 0;
  // This monster as a Monster handle: empty for a body that is not a Monster.
  virtual Ref<Monster> monster() = 0;

  // The world's view of a Monster, or nullptr for none. Every Monster is an
  // AMonster, but only the monsters' layer sees that: the conversion is set
  // when the first monster is made, and no Monster exists before. It is a
  // fact about the two classes, not run state, so it is kept once per process.
  static AMonster* Of(Monster* m) { return m && _of ? _of(m) : nullptr; }

 protected:
  static inline AMonster* (*_of)(Monster*) = nullptr;
};

}  // namespace cf
