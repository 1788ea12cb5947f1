/*
 * Copies a saved monster's level and experience fraction from the player's roster into a label and
 * a gauge. The no-argument refresh asks slotId for the species and hands it to the other overload,
 * which scans the roster up to the first match.
 */
#include "game/monsters/monster_level_ui.h"

#include <cmath>
#include <string>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/monsters/base_monster.h"
#include "game/world/player.h"

namespace cf {

void MonsterLevelUI::UpdateLevelAndXp() {
  if (slotId) UpdateLevelAndXp(slotId());
}

void MonsterLevelUI::UpdateLevelAndXp(int id) {
  Player* p = PLAYER.get();
  CF_FAIL_NULL(p);
  for (const DataMonster& d : p->dataMonster()) {
    if (d.monsterID != id) continue;
    if (tMonsterLVl) tMonsterLVl->text = std::to_string(d.monsterLvl);
    // A damaged record at level 0 would divide by zero: show an empty gauge.
    float fill = d.monsterLvl > 0 ? BaseMonster::GetJaugeXp(d.monsterLvl, d.monsterExperience) : 0.0f;
    // Keeps a NaN or infinite fraction out of the gauge.
    if (!std::isfinite(fill)) fill = 0;
    if (iFillMonsterLevel) iFillMonsterLevel->SetFillAmount(fill);
    return;
  }
}

}  // namespace cf
