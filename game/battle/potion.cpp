/*
 * Takes a potion from its chosen effect to its burst. SetEffect fixes effect, tint and size;
 * ExplodePotion starts a coroutine that grows the trigger sphere, and physics reports the
 * colliders it meets to OnTriggerEnter. The coroutine ends by giving the battle menu its buttons
 * back and destroying the potion. The size factor is shared by the potions of a world.
 */
#include "game/battle/potion.h"

#include "engine/core/world_slot.h"

#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tweens.h"
#include "game/battle/menu_battle.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
struct AoeSize {
  float value = Potion::AOE_START;
};
}  // namespace

float& Potion::AOE_SIZE() { return PerWorld<AoeSize>().value; }

namespace {
constexpr Color kHealColor{1, 0, 0, 1};
constexpr Color kBoostColor{0, 1, 0, 1};
}  // namespace

void Potion::Awake() {
  NVBehaviour::Awake();
  _collider = Ref<SphereCollider>(GetComponent<SphereCollider>());
}

void Potion::SetEffect(TypeEffect eff, bool isBig) {
  // Nothing here lowers the factor again, so a small potion thrown after a big one also bursts at
  // 3.
  if (isBig) AOE_SIZE() = AOE_BIG;
  SetColor(eff == TypeEffect::Heal ? kHealColor : kBoostColor);
  _effect = eff;
  if (transform()->childCount() == 0) return;
  Transform* bottle = transform()->GetChild(0);
  bottle->gameObject()->SetActive(true);
  // Linear easing keeps the speed even, so the endless loop does not slow down at each restart.
  DORotate(bottle, {0, 360, 360}, 1, RotateMode::WorldAxisAdd).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
}

void Potion::SetColor(Color c) {
  _color = c;
  for (const Ref<MeshRenderer>& r : _meshRenders)
    if (r)
      if (auto m = r->material()) m->SetColor(c);
}

void Potion::ExplodePotion() {
  // A second landing contact must not start a second burst.
  if (_exploded) return;
  _exploded = true;
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(false);
  StartCoroutine(SphereIncress());
}

Task Potion::SphereIncress() {
  FxEplode();
  SphereCollider* sphere = _collider.get();
  if (sphere) {
    // Zeroed before the collider is enabled, or it would first catch monsters at its template
    // radius.
    sphere->radius = 0;
    sphere->SetEnabled(true);
  }
  float t = 0;
  while (t < BURST_TIME) {
    // Halfway, at 0.1 s, the radius is 0.1 * 6.25 * 1.25 = 0.78, or 1.875 with the big factor.
    if (SphereCollider* s = _collider.get()) s->radius = t * BURST_GROWTH * AOE_SIZE();
    t += Time::deltaTime();
    co_await EndOfFrame{};
  }
  // This also clears the menu's pending flag; without it later potion presses would stay ignored.
  if (MenuBattle::current) MenuBattle::current->SetPosButton();
  Destroy(gameObject());
}

void Potion::FxEplode() {
  CF_FAIL_NULL(_fxEplode);
  GameObject* fx = Instantiate(*_fxEplode, transform()->position(), Quaternion::identity());
  CF_FAIL_NULL(fx);
  fx->transform()->SetLocalScale(fx->transform()->localScale() * AOE_SIZE());
  for (ParticleSystem* ps : fx->GetComponentsInChildren<ParticleSystem>(true)) ps->main.startColor = _color;
}

void Potion::OnTriggerEnter(Collider* other) {
  // Contacts made in flight do not count; only a burst has an effect.
  if (!other || !_exploded) return;
  auto* m = other->gameObject()->GetComponent<Monster>();
  if (!m || !PLAYER || !PLAYER->character) return;
  bool ally = false;
  for (const Ref<Monster>& a : PLAYER->character->allyMonster()) ally = ally || a.get() == m;
  // A fallen team monster is out of the fight: healed back above 0 it would
  // count as alive, and a fight whose others all fall would never be lost.
  if (!ally || m->pv() <= 0) return;
  for (const Ref<Monster>& done : _affected)
    if (done.get() == m) return;
  _affected.emplace_back(m);
  m->GetBoost(_effect);
}

}  // namespace cf
