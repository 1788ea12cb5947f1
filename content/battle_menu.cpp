// The in-fight panel of the in-game screen: heal and boost at the left and
// right edges, each with its rewarded variant just beside it. The buttons
// wait off screen; the menu slides them in when a fight starts.
#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/battle/menu_battle.h"
#include "game/flow/menus.h"

namespace cf::content {

namespace {
constexpr Vector2 kPotionButton{220, 220};
constexpr Vector2 kRewardButton{300, kit::kMinTouch};
// Potion colours: heal red, boost green.
constexpr Color kHealColor{0.93f, 0.3f, 0.3f, 1};
constexpr Color kBoostColor{0.36f, 0.78f, 0.35f, 1};

// Centres of the buttons above the bottom edge, in canvas units: the rewarded
// one clear of the ad banner's strip (180), the potion above it. Units, not a
// share of the height, so on a short screen (a tablet) they never overlap.
constexpr float kRewardRow = 310, kPotionRow = 560;

// Hangs a button from the left (side 0) or right (side 1) edge by that edge,
// so its x position is the distance of its outer edge from the screen side.
Button* EdgeButton(const std::string& name, Transform* parent, const std::string& label, Vector2 size, float side,
                   float fromBottom, Color color) {
  Button* b = kit::LabelButton(name, parent, label, size, {side, 0}, {}, color);
  RectTransform* rt = RectTransform::Of(b->gameObject());
  rt->SetPivot({side, 0.5f});
  // Out of view until the first fight.
  rt->SetAnchoredPosition({side == 0 ? -600.0f : 600.0f, fromBottom});
  return b;
}
}  // namespace

MenuBattle* BuildBattleMenu(MenuGame* menuGame) {
  CF_FAIL_NULL(menuGame, nullptr);
  if (menuGame->menuBattle) return menuGame->menuBattle.get();
  auto* menu = kit::Container("MenuBattle", menuGame->transform())->gameObject()->AddComponent<MenuBattle>();
  menu->bHeal = Ref<Button>(EdgeButton("Heal", menu->transform(), "+HP", kPotionButton, 0, kPotionRow, kHealColor));
  menu->bBoost = Ref<Button>(EdgeButton("Boost", menu->transform(), "+ATK", kPotionButton, 1, kPotionRow, kBoostColor));
  menu->bRewardHeal =
      Ref<Button>(EdgeButton("RewardHeal", menu->transform(), "AD +HP", kRewardButton, 0, kRewardRow, kHealColor));
  menu->bRewardBoost =
      Ref<Button>(EdgeButton("RewardBoost", menu->transform(), "AD +ATK", kRewardButton, 1, kRewardRow, kBoostColor));
  menu->gameObject()->SetActive(false);
  menuGame->menuBattle = Ref<MenuBattle>(menu);
  return menu;
}

}  // namespace cf::content
