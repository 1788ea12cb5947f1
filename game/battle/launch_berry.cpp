/*
 * Throws one reusable berry from the screen's lower part into the world and, on landing, hands
 * over to the wild battle zone. LaunchB places the object, shows its trail and icon and starts a
 * tween; the tween's completion callback hides them again. That callback runs later, so it looks
 * up the berry and the battle afresh.
 */
#include "game/battle/launch_berry.h"

#include "engine/render/camera.h"
#include "engine/render/trail_renderer.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui.h"
#include "game/battle/battle_system.h"
#include "game/battle/menu_capture.h"
#include "game/battle/wild_battle_zone.h"

namespace cf {

namespace {
Camera* MainCamera() { return NVBehaviour::CAM ? NVBehaviour::CAM->nvCamera.get() : nullptr; }

void ShowFlight(LaunchBerry& b, bool on) {
  if (TrailRenderer* t = b._trail.get()) {
    // Drops the previous throw's points, or a streak could join the old landing spot to the new
    // start.
    t->Clear();
    t->emitting = on;
    t->SetEnabled(on);
  }
  if (Image* i = b._iconBerry.get()) i->gameObject()->SetActive(on);
}
}  // namespace

void LaunchBerry::Awake() {
  NVBehaviour::Awake();
  if (_trail) _trail->SetEnabled(false);
  if (_iconBerry) _iconBerry->gameObject()->SetActive(false);
  instance = Ref<LaunchBerry>(this);
}

void LaunchBerry::OnDestroy() {
  NVBehaviour::OnDestroy();
  // Only the registered berry empties the slot, so a late destroy cannot unregister its successor.
  if (instance.get() == this) instance.reset();
}

Vector3 LaunchBerry::GetPosUIButtonBerry() const {
  Camera* cam = MainCamera();
  MenuCapture* menu = MenuCapture::current.get();
  if (!cam) return transform()->position();
  // Without a button the throw starts at the bottom centre: (960, 0) on a screen 1920 pixels wide.
  Vector2 p = menu && menu->butBaieCapture ? ui::ScreenCenter(menu->butBaieCapture->gameObject())
                                           : Vector2(cam->pixelWidth() * 0.5f, 0.0f);
  return cam->ScreenToWorldPoint({p.x, p.y, START_DEPTH});
}

void LaunchBerry::LaunchB(Vector3 endPosition) {
  // A flight still under way would pull the same transform towards its old target.
  DOKill(transform());
  transform()->SetPosition(GetPosUIButtonBerry());
  ShowFlight(*this, true);
  Camera* cam = MainCamera();
  const Vector3 toCamera = cam ? cam->transform()->forward() : Vector3::forward();
  // One unit up and one back towards the viewer: looking along (0, 0, 1), an end of (2, 0, 10)
  // gives (2, 1, 9).
  const Vector3 target = endPosition + Vector3::up() - toCamera;
  _flying = true;
  Ref<LaunchBerry> self(this);
  DOMove(transform(), target, FLIGHT_TIME).OnComplete([self, target] {
    LaunchBerry* b = self.get();
    if (!b) return;
    b->_flying = false;
    BattleSystem* bs = BattleSystem::Instance();
    // A fight closed while the berry flew has no window left to open.
    if (bs && bs->state == BattleSystem::State::WildBattle)
      if (auto* zone = dynamic_cast<WildBattleZone*>(bs->battleZone.get())) zone->BaieCapture();
    if (b->prefPart) Instantiate(*b->prefPart, target, Quaternion::identity());
    ShowFlight(*b, false);
  });
}

}  // namespace cf
