/*
 * Fills the badge slots from the saved badges and slides the menu in and out. A slot's position in
 * the list is its badge index, so reordering slots in the hierarchy changes which badge each one
 * stands for. Awake sets every slot both ways, while enabling the menu only adds badges newly
 * held.
 */
#include "game/items/menu_badge.h"

#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/framework/data_manager.h"
#include "game/world/main_hud.h"
#include "game/framework/screen_layout.h"
#include "game/framework/badge_data_manager.h"
#include "game/items/image_badge.h"
#include "game/services/sound_manager.h"
#include "game/world/player.h"

namespace cf {

namespace {
BadgeDataManager* Badges() {
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  return dm ? dm->badgeDataManager.get() : nullptr;
}

MainHUD* Hud() { return MainHUD::current.get(); }
}  // namespace

std::vector<ImageBadge*> MenuBadge::Slots() const {
  std::vector<ImageBadge*> out;
  for (ImageBadge* b : gameObject()->GetComponentsInChildren<ImageBadge>())
    if (b->gameObject() != gameObject()) out.push_back(b);
  return out;
}

void MenuBadge::Awake() {
  NVBehaviour::Awake();
  Ref<MenuBadge> self(this);
  if (bBack)
    bBack->onClick.AddListener([self] {
      if (self) self->Hide();
    });
  SetBadges();
}

void MenuBadge::OnEnable() { FillBadges(); }

void MenuBadge::SetBadges() {
  BadgeDataManager* badges = Badges();
  std::vector<ImageBadge*> slots = Slots();
  // Without badge data every slot is hidden.
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i]->Show(badges && badges->IsBadgeUnlocked(static_cast<int>(i)));
}

void MenuBadge::FillBadges() {
  BadgeDataManager* badges = Badges();
  CF_FAIL_NULL(badges);
  std::vector<ImageBadge*> slots = Slots();
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (badges->IsBadgeUnlocked(static_cast<int>(i)) && !slots[i]->shown()) slots[i]->Obtain();
}

void MenuBadge::Open() {
  if (SoundManager* s = Sounds()) s->PlayEffect("SelectBackpack");
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Menu);
  Display();
}

void MenuBadge::Display() {
  AMenu::Display();
  if (MainHUD* hud = Hud()) hud->Hide();
  SlideMenuIn(transform(), SLIDE_TIME);
}

void MenuBadge::Hide() {
  if (MainHUD* hud = Hud()) hud->Display();
  Ref<MenuBadge> self(this);
  // The panel stays active until the slide ends, or it would vanish at once; the HUD and Free mode
  // return without waiting for it.
  SlideMenuOut(transform(), SLIDE_TIME).OnComplete([self] {
    if (self) self->AMenu::Hide();
  });
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Free);
}

}  // namespace cf
