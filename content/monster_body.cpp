// The body every live monster is instantiated from; the species model goes
// inside it when the monster is initialised.
#include "content/species.h"
#include "engine/core/engine.h"
#include "game/monsters/monster.h"

namespace cf::content {

void RegisterMonsterBody() {
  Resources::Register(kMonsterBodyPath, MakePrefab("MonsterBody", [](GameObject& root) {
    root.AddComponent<Monster>();
    // The navigation agent, the contact collider and the status widget (with
    // its capture bar) join the root here; the potion and hit effects and the
    // agent settings are set on the Monster.
  }));
}

}  // namespace cf::content
