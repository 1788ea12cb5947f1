#pragma once
// Low-poly models of the species, built from a handful of numbers each: the
// species' colours, size and crest, plus a body shape, limbs, tail and wings.
// A model reads like its icon: a round body with a face, belly and crest.
#include <cstdint>
#include <memory>
#include <span>

#include "content/species.h"
#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace cf {
class Animator;
class GameObject;
class RenderModule;
class TrailRenderer;
}  // namespace cf

namespace cf::content::visuals {

enum class Limbs : std::uint8_t { Four, Two, None, Hover };
enum class Tail : std::uint8_t { None, Stub, Leaf, Flame, Fin, Bolt, Bushy };

struct CreatureShape {
  Vector3 body{0.5f, 0.45f, 0.5f};  // body radii at size 1
  Limbs limbs = Limbs::Two;
  Tail tail = Tail::None;
  bool wings = false;
  float eyeSize = 1.0f;
};

struct NamedShape {
  const char* species;
  CreatureShape shape;
};
// Every hand-made shape with the species name it belongs to.
std::span<const NamedShape> NamedShapes();

// The shape of species `s`, found by its name (a shape made up from the name
// for a species the shape table does not know).
CreatureShape ShapeOf(int id, const SpeciesDef& s);

// Height of the top of the head above the feet, at size 1.
float CrestHeight(const CreatureShape& shape);

// The body mesh (feet at y = 0, facing +z) and one wing (hinged at x = 0,
// reaching out along +x for side 1, along -x for side -1).
std::shared_ptr<Mesh> CreatureMesh(const SpeciesDef& s, const CreatureShape& shape);
std::shared_ptr<Mesh> WingMesh(const SpeciesDef& s, float side);
// The glowing crown of a super-evolved monster.
std::shared_ptr<Mesh> CrownMesh();

// Dresses a species model: its "Mesh" child gets the body (and wings), the
// crest object the crown, the "Shadow" child a blob shadow, and the model a
// pose driver. Called by the species templates.
void DressCreature(GameObject& model, GameObject& meshChild, GameObject& crest, GameObject& shadow, int id,
                   const SpeciesDef& s);

// Moves a procedural model with its animator: breathes when idle, hops while
// walking, lunges on an attack, hovers when it flies. It only touches the
// local pose of `body` (and flaps `wings`), so tweens of the model itself
// (knock-downs, shrinking into an arena) keep working.
class CreaturePose : public Component {
 public:
  Ref<Transform> body;
  Ref<Transform> wingLeft, wingRight;
  // A swoosh left by the lunge of an attack (emitting only then).
  Ref<TrailRenderer> swoosh;
  float hover = 0;      // height of a flier's body above its rest pose
  float bodyScale = 1;  // the body's own scale (the species size)
  float phase = 0;      // per-monster offset so a crowd does not breathe in step

  void Awake() override;
  void LateUpdate() override;

 private:
  Ref<Animator> anim_;
  const RenderModule* render_ = nullptr;  // outlives the objects
  float time_ = 0;
};

}  // namespace cf::content::visuals
