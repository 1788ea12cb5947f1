#include "content/bot/invariants.h"

#include <algorithm>

#include "content/session.h"
#include "game/battle/a_battle_zone.h"
#include "game/battle/battle_system.h"
#include "game/battle/enemy_trainer.h"
#include "game/battle/trainer_battle_zone.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/monsters/evolution_system.h"
#include "game/ui/menu_inventory.h"
#include "game/monsters/base_monster.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf::content {

namespace {
using State = BaseMonster::MonsterState;

bool Roams(const BaseMonster& m) {
  auto* ai = m.GetComponent<WildMonsterAI>();
  return ai && ai->isActiveAndEnabled();
}

std::string Name(const BaseMonster& m) {
  return "\"" + m.gameObject()->name + "\" (species " + std::to_string(m.id()) + ")";
}
// Swaps in the open team menu and an evolution are applied to the followers
// (and the swaps saved) when the menu closes, so until then the order and the
// species of the records are ahead of the followers and of the stored text.
bool CollectionBeingArranged(GameSession& s) {
  Game* game = NVBehaviour::GAME.get();
  MenuGame* inGame = game ? game->menuGame.get() : nullptr;
  if (inGame && inGame->menuInventory && inGame->menuInventory->gameObject()->activeInHierarchy()) return true;
  for (EvolutionSystem* e : s.world().FindObjectsOfType<EvolutionSystem>(true))
    if (e->running() > 0) return true;
  return false;
}
}  // namespace

std::string InvariantChecker::AfterFrame(GameSession& s) {
  const std::uint64_t writes = s.store().writeCount();
  if (writes == lastWrites_) return "";
  lastWrites_ = writes;
  // Any write, not only one that changed the stored roster: a save that
  // wrote a stale roster leaves the stored text as it was.
  std::string stored = s.store().GetString(StoredKey(SaveKey::MONSTERS), "");
  ++saves_;
  Player* p = NVBehaviour::PLAYER.get();
  if (!p || stored.empty()) return "";
  if (CollectionBeingArranged(s)) return "";
  // A damaged roster (kept aside, read as none) stays in place until the game
  // writes its first roster over it; until then there is nothing to compare.
  if (p->dataMonster().empty()) {
    auto parsed = ParseJson(stored);
    if (!parsed || !parsed->is_array()) return "";
  }
  std::string mem = DumpJson(Json(p->dataMonster()));
  if (stored != mem) return "stored roster " + stored + " differs from the roster in memory " + mem;
  return "";
}

std::string InvariantChecker::Check(GameSession& s) {
  ++checks_;
  peakObjects_ = std::max(peakObjects_, s.world().objectCount());
  if (s.world().objectCount() > maxObjects)
    return "object count " + std::to_string(s.world().objectCount()) + " is above " + std::to_string(maxObjects);

  Player* p = NVBehaviour::PLAYER.get();
  if (!p) return "";
  const auto& roster = p->dataMonster();
  if (Character* c = p->character.get(); c && !CollectionBeingArranged(s)) {
    const auto& allies = c->allyMonster();
    std::size_t expect = std::min<std::size_t>(3, roster.size());
    if (allies.size() != expect)
      return "followers: " + std::to_string(allies.size()) + " walking for " + std::to_string(roster.size()) +
             " roster records";
    for (std::size_t i = 0; i < allies.size(); ++i) {
      BaseMonster* m = allies[i].get();
      if (!m) return "follower " + std::to_string(i) + " was destroyed but is still listed";
      if (m->id() != roster[i].monsterID || m->lvl() != roster[i].monsterLvl)
        return "follower " + std::to_string(i) + " is species " + std::to_string(m->id()) + " level " +
               std::to_string(m->lvl()) + " but record " + std::to_string(i) + " is species " +
               std::to_string(roster[i].monsterID) + " level " + std::to_string(roster[i].monsterLvl);
    }
  }

  // A fighter never roams: neither a monster in the Battle state nor one
  // listed on either side of the running fight.
  for (BaseMonster* m : s.world().FindObjectsOfType<BaseMonster>()) {
    if (m->currentState() == State::Battle && Roams(*m)) return "monster " + Name(*m) + " is in a battle and roaming";
  }
  BattleSystem* bs = BattleSystem::Instance();
  ABattleZone* zone = bs && bs->state != BattleSystem::State::None ? bs->battleZone.get() : nullptr;
  // A won trainer fight closes behind a fade: its team follows again before the mode is Free.
  auto* trainerZone = dynamic_cast<TrainerBattleZone*>(zone);
  const bool closing = trainerZone && trainerZone->enemyTrainer() && trainerZone->enemyTrainer()->looser();
  if (zone && !closing && p->currentGameMode() == GameMode::Battle) {
    auto fighterRoams = [](const std::vector<Ref<Monster>>& side) -> std::string {
      for (const auto& ref : side) {
        const Monster* m = ref.get();
        if (!m || !m->isAlive()) continue;
        if (m->currentState() == State::Wild || Roams(*m)) return "monster " + Name(*m) + " fights and roams";
      }
      return "";
    };
    if (auto e = fighterRoams(zone->monsterAllies()); !e.empty()) return e;
    if (auto e = fighterRoams(zone->monsterEnemies()); !e.empty()) return e;
  }
  return "";
}

}  // namespace cf::content
