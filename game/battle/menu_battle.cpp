#include "game/battle/menu_battle.h"

#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/framework/screen_layout.h"
#include "game/services/ads_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

void MenuBattle::Awake() {
  NVBehaviour::Awake();
  Ref<MenuBattle> self(this);
  auto on = [&self](const Ref<Button>& b, std::function<void(MenuBattle&)> action) {
    if (b)
      b->onClick.AddListener([self, action] {
        if (MenuBattle* m = self.get()) action(*m);
      });
  };
  on(bHeal, [](MenuBattle& m) { m.Arm(TypeEffect::Heal, m.isBig); });
  on(bBoost, [](MenuBattle& m) { m.Arm(TypeEffect::Boost, m.isBig); });
  on(bRewardHeal, [](MenuBattle& m) { m.AskReward(TypeEffect::Heal); });
  on(bRewardBoost, [](MenuBattle& m) { m.AskReward(TypeEffect::Boost); });
}

void MenuBattle::Display() {
  AMenu::Display();
  _potionPending = false;
  SetPosButton();
}

void MenuBattle::Hide() {
  if (potionThrower.ResetPred) potionThrower.ResetPred();
  _potionPending = false;
  AMenu::Hide();
}

void MenuBattle::MoveX(int slot, Button* b, float x, float duration) {
  Tween& t = _slides[static_cast<std::size_t>(slot)];
  t.Kill();
  t = b ? DOAnchorPosX(RectTransform::Of(b->gameObject()), x, duration) : Tween();
}

// The buttons hang from the screen sides by their outer edges, so positions
// are canvas units inwards from a side: they stay on screen at any size and
// through a resize mid-slide.
void MenuBattle::SetPosButton() {
  if (!isFightRunning || !isFightRunning()) return;
  _potionPending = false;
  MoveX(0, bHeal.get(), SPACE_BUTTON, 0.7f);
  MoveX(1, bBoost.get(), -SPACE_BUTTON, 0.7f);
  MoveX(2, bRewardHeal.get(), SPACE_BUTTON, 0.4f);
  MoveX(3, bRewardBoost.get(), -SPACE_BUTTON, 0.7f);
}

void MenuBattle::HidePosButton() {
  MoveX(0, bHeal.get(), -OFF_SCREEN, 0.4f);
  MoveX(1, bBoost.get(), OFF_SCREEN, 0.7f);
  MoveX(2, bRewardHeal.get(), -OFF_SCREEN, 0.4f);
  MoveX(3, bRewardBoost.get(), OFF_SCREEN, 0.7f);
}

void MenuBattle::Arm(TypeEffect effect, bool big) {
  if (_potionPending) return;
  if (!potionThrower.SetPrediction) {
    // Without a thrower nothing would ever bring the buttons back.
    Debug::LogWarning("[MenuBattle] no potion thrower");
    return;
  }
  _potionPending = true;
  potionThrower.SetPrediction(effect, big);
  HidePosButton();
}

void MenuBattle::AskReward(TypeEffect effect) {
  if (_potionPending) return;
  NVManager* nv = NVManager::instance.get();
  AdsManager* ads = nv ? nv->adsManager.get() : nullptr;
  CF_FAIL_NULL(ads);
  Ref<MenuBattle> self(this);
  ads->ShowRewarded([self, effect](bool watched) {
    if (MenuBattle* m = self.get()) m->OnRewardedAnswer(effect, watched);
  });
}

void MenuBattle::OnRewardedAnswer(TypeEffect effect, bool watched) {
  if (!watched) return;
  isBig = true;
  if (bRewardBoost) bRewardBoost->gameObject()->SetActive(false);
  if (bRewardHeal) bRewardHeal->gameObject()->SetActive(false);
  // The reward is kept, but an answer that comes after the fight (or its
  // panel) is over arms nothing: an aim marker would hang over free play.
  if (!gameObject()->activeSelf() || !isFightRunning || !isFightRunning()) return;
  Arm(effect, true);
}

}  // namespace cf
