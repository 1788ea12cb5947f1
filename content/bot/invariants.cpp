#include "content/bot/invariants.h"

#include "content/session.h"
#include "game/monsters/base_monster.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf::content {

std::string InvariantChecker::Check(GameSession& s) {
  ++checks_;
  Player* p = NVBehaviour::PLAYER.get();
  if (!p) return "";
  const auto& roster = p->dataMonster();
  if (Character* c = p->character.get()) {
    const auto& allies = c->allyMonster();
    std::size_t expect = std::min<std::size_t>(3, roster.size());
    if (allies.size() != expect)
      return "followers: " + std::to_string(allies.size()) + " walking for " + std::to_string(roster.size()) +
             " roster records";
    for (std::size_t i = 0; i < allies.size(); ++i) {
      BaseMonster* m = allies[i].get();
      if (!m) return "follower " + std::to_string(i) + " was destroyed but is still listed";
      if (m->id() != roster[i].monsterID)
        return "follower " + std::to_string(i) + " is species " + std::to_string(m->id()) + " but record " +
               std::to_string(i) + " is species " + std::to_string(roster[i].monsterID);
    }
  }
  // Right after a save, the stored roster is the roster in memory.
  std::string stored = s.store().GetString("MONSTERS1", "");
  if (stored != lastStoredRoster_) {
    lastStoredRoster_ = stored;
    std::string mem = DumpJson(Json(roster));
    if (!stored.empty() && stored != mem) return "stored roster " + stored + " differs from memory " + mem;
  }
  if (s.world().objectCount() > maxObjects)
    return "object count " + std::to_string(s.world().objectCount()) + " is above " + std::to_string(maxObjects);
  for (BaseMonster* m : s.world().FindObjectsOfType<BaseMonster>()) {
    if (m->currentState() != BaseMonster::MonsterState::Battle) continue;
    auto* ai = m->GetComponent<WildMonsterAI>();
    if (ai && ai->enabled()) return "monster " + m->gameObject()->name + " is in a battle and still roaming";
  }
  return "";
}

}  // namespace cf::content
