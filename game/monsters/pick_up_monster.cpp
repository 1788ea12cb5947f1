/*
 * Flies a captured monster's icon from its start point to the inventory button. LaunchPickUp
 * places this object, turns on the icon and streak and starts the PickUp coroutine, which waits,
 * moves along a curve, then switches both off and pulses the button. GetPosUIInventory supplies
 * the end point by turning the button's screen position into a world point.
 */
#include "game/monsters/pick_up_monster.h"

#include "engine/render/camera.h"
#include "engine/render/trail_renderer.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui.h"
#include "game/framework/resources_manager.h"

namespace cf {

namespace {
Camera* MainCamera() { return NVBehaviour::CAM ? NVBehaviour::CAM->nvCamera.get() : nullptr; }

Button* InventoryButton() { return PickUpMonster::inventoryButton.get(); }

// Clearing drops the points of the previous flight. LaunchPickUp moves the object first, so no
// streak is drawn across the jump to the new start.
void Streak(PickUpMonster& p, bool on) {
  if (TrailRenderer* t = p._trail.get()) {
    t->Clear();
    t->SetEnabled(on);
  }
  if (Image* i = p._iconMonster.get()) i->SetEnabled(on);
}
}  // namespace

void PickUpMonster::Awake() {
  NVBehaviour::Awake();
  if (_trail) _trail->SetEnabled(false);
  if (_iconMonster) _iconMonster->SetEnabled(false);
  instance = Ref<PickUpMonster>(this);
}

void PickUpMonster::OnDestroy() {
  NVBehaviour::OnDestroy();
  // Another object may have registered since; only the registered one clears the slot.
  if (instance.get() == this) instance.reset();
}

Vector3 PickUpMonster::GetPosUIInventory() const {
  Camera* cam = MainCamera();
  if (!cam) return transform()->position();
  Button* b = InventoryButton();
  // Without an inventory button the icon heads for the top left corner, where it would be.
  Vector2 p = b ? ui::ScreenCenter(b->gameObject()) : Vector2(cam->pixelWidth() * 0.1f, cam->pixelHeight() * 0.9f);
  return cam->ScreenToWorldPoint({p.x, p.y, END_DEPTH});
}

void PickUpMonster::LaunchPickUp(Vector3 startPos, int idMonster) {
  const Vector3 s = startPos + Vector3::forward();
  transform()->SetPosition(s);
  Streak(*this, true);
  if (Image* icon = _iconMonster.get(); icon && RESOURCESMANAGER)
    icon->sprite = RESOURCESMANAGER->GetMonsterIcon(idMonster);
  ++_flying;
  StartCoroutine(PickUp(s));
}

Task PickUpMonster::PickUp(Vector3 s) {
  float t = 0;
  while (t < HOLD_TIME) {
    t += Time::deltaTime();
    co_await EndOfFrame{};
  }
  t = 0;
  while (t < 1) {
    Camera* cam = MainCamera();
    // Worked out again each frame, so the flight still heads for the button while the camera
    // moves.
    const Vector3 e = GetPosUIInventory();
    const Vector3 up = cam ? cam->transform()->up() : Vector3::up();
    // Control point of a quadratic curve: the midpoint raised by CURVE_HEIGHT. The path itself
    // rises half as far, so at u = 0.5 it is 3 units above the straight line.
    const Vector3 c = s + (e - s) * 0.5f + up * CURVE_HEIGHT;
    const float u = Mathf::Clamp01(t);
    transform()->SetPosition(Vector3::Lerp(Vector3::Lerp(s, c, u), Vector3::Lerp(c, e, u), u));
    if (cam) transform()->LookAt(cam->transform()->position());
    t += Time::deltaTime();
    co_await EndOfFrame{};
  }
  Streak(*this, false);
  --_flying;
  ++_landed;
  // Two yoyo loops make one pulse: 0.25 s up to 1.3, then 0.25 s back.
  if (Button* b = InventoryButton()) DOScale(b->transform(), Vector3::one() * 1.3f, 0.25f).SetLoops(2, LoopType::Yoyo);
}

}  // namespace cf
