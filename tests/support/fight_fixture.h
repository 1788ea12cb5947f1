#pragma once
// A game booted on a given roster and playing, with the avatar and its team in
// the first map's encounter area: the start of every fight and capture test.
#include <vector>

#include "content/species.h"
#include "engine/core/engine.h"
#include "game/battle/battle_system.h"
#include "game/battle/menu_battle.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/base/save_keys.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

namespace cf::testing {

// In the map's encounter area, away from the spawners and their chasers.
inline constexpr Vector3 kField{0, 0, -22};

class FightFixture : public GameFixture {
 protected:
  // Boots on this roster (an empty one leaves the store as it is), waits for
  // the map, plays, and walks the avatar and its team to the encounter area.
  void BootPlaying(const std::vector<DataMonster>& roster) {
    if (!roster.empty()) store->SetString(StoredKey(SaveKey::MONSTERS), DumpJson(Json(roster)));
    Boot();
    ASSERT_TRUE(NVBehaviour::GAME->menuGame->menuBattle) << "the main scene builds the battle menu";
    StepSeconds(3);
    NVBehaviour::GAME->SetState(Game::States::Playing);
    Step(2);
    avatar()->RespawnCharacter(kField);
    Step(2);
  }

  Player& player() { return *NVBehaviour::PLAYER; }
  Character* avatar() { return player().character.get(); }

  Monster* Wild(int id, int lvl, Vector3 at) {
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    Monster* m = InstantiateAs<Monster>(*body, at, Quaternion::identity());
    m->InitMonster(id, lvl, BaseMonster::MonsterState::Wild);
    return m;
  }

  // A wild monster bumps into the avatar; steps until the fight starts.
  // Returns the game time of the contact.
  float Collide(Monster* m) {
    m->transform()->SetPosition(avatar()->transform()->position() + Vector3(0, 0, 0.5f));
    for (int i = 0; i < 10 && BattleSystem::Instance()->state == BattleSystem::State::None; ++i) Step();
    return Time::time();
  }
};

}  // namespace cf::testing
