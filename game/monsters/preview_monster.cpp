#include "game/monsters/preview_monster.h"

#include "engine/tween/tweens.h"
#include "game/monsters/stage.h"
#include "game/world/main_hud.h"
#include "game/framework/resources_manager.h"

namespace cf {

void PreviewMonster::Display() {
  AMenu::Display();
  if (_menuInventory) _menuInventory->Hide();
  // The stage shows through a clear window of the register; the HUD under
  // it would show too. It comes back when the register closes (mode Free).
  if (MainHUD::current) MainHUD::current->Hide();
  stage::SpinPivot(_pivotCam.get());
  InitMonster();
}

void PreviewMonster::InitMonster() {
  PrefabRef model = RESOURCESMANAGER ? RESOURCESMANAGER->GetMonster(id) : nullptr;
  if (model && _spawnMonster) Instantiate(*model, _spawnMonster->transform());
}

void PreviewMonster::Hide() {
  stage::ClearSpawn(_spawnMonster.get());
  if (_pivotCam) DOKill(_pivotCam->transform());
  AMenu::Hide();
}

}  // namespace cf
