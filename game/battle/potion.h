#pragma once
#include <vector>

#include "engine/core/prefab.h"
#include "game/framework/nv_behaviour.h"
#include "game/monsters/type_effect.h"

namespace cf {

class MeshRenderer;
class Monster;
class SphereCollider;

// A thrown potion. Its bottle (first child) spins in flight; when it lands
// the bottle vanishes and a trigger sphere grows from nothing over 0.2 s:
// every team monster it reaches is healed or boosted, once per burst.
// Enemies and fallen team monsters are never affected.
class Potion : public NVBehaviour {
 public:
  // Burst size factor: 1.25 at start; the first big potion sets it to 3 for
  // the rest of the run.
  // (kept per world, so one session's big potion does not carry into the next)
  static float& AOE_SIZE();
  static constexpr float AOE_START = 1.25f;
  static constexpr float AOE_BIG = 3.0f;
  static constexpr float BURST_TIME = 0.2f;
  // The sphere's radius at time t of the burst is t * BURST_GROWTH * AOE_SIZE
  // (potion units: the thrown potion has scale 0.5).
  static constexpr float BURST_GROWTH = 5.0f * 1.25f;

  // Set in the template: the bottle's meshes (tinted), the burst effect.
  std::vector<Ref<MeshRenderer>> _meshRenders;
  PrefabRef _fxEplode;

  TypeEffect effect() const { return _effect; }
  Color color() const { return _color; }
  SphereCollider* sphere() const { return _collider.get(); }
  bool exploded() const { return _exploded; }

  // On creation: the trigger sphere on the potion.
  void Awake() override;

  // Size factor (big: 3 from now on), colour (heal red, boost green), effect,
  // and the bottle's endless spin.
  void SetEffect(TypeEffect eff, bool isBig);
  void SetColor(Color c);
  // Hides the bottle and starts the burst.
  void ExplodePotion();
  void FxEplode();

  // A team monster's collider entering the burst gets the effect.
  void OnTriggerEnter(Collider* other) override;

 protected:
  Task SphereIncress();

  TypeEffect _effect = TypeEffect::Heal;
  Ref<SphereCollider> _collider;
  Color _color = Color::white();

 private:
  bool _exploded = false;
  // Monsters already served by this burst (a monster may enter twice, or
  // with two colliders).
  std::vector<Ref<Monster>> _affected;
};

}  // namespace cf
