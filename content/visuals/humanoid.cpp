/*
 * Builds a person from simple solids and animates it in code. BuildHumanoid makes the body, leg
 * and arm meshes, hangs the limbs on pivots at hip and shoulder, and hands those transforms to a
 * HumanoidPose. Each frame the pose reads from the animator how strongly and how far along the
 * figure is walking, then blends between a breathing stand and a stride. The animator supplies
 * only state, weight and time; the joint angles are computed here.
 */
#include "content/visuals/humanoid.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_module.h"

namespace cf::content::visuals {

namespace {

// Leg pivot height. The shoe's underside is 0.56 + 0.06 = 0.62 below the pivot, which puts the
// feet at y = 0; change this and LegMesh together.
constexpr float kHip = 0.62f;
constexpr float kShoulder = 1.1f;
constexpr float kShoulderX = 0.3f;
constexpr float kLegX = 0.12f;

// Darkens for f below 1 and leaves alpha alone; nothing clamps a larger f.
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The layer is copied from the parent at this moment, so the model's layer must be set before the
// figure is built.
GameObject* Part(const char* name, Transform* parent, Vector3 at, std::shared_ptr<Mesh> mesh,
                 const std::shared_ptr<Material>& material) {
  GameObject* go = GameObject::Create(name);
  go->layer = parent->gameObject()->layer;
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(at);
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(material);
  return go;
}

std::shared_ptr<Mesh> BodyMesh(const HumanoidLook& l) {
  MeshBuilder b;
  // Torso, a little wider at the chest.
  b.SetTransform({0, kHip + 0.27f, 0}).AddFrustum(0.22f, 0.25f, 0.56f, 8, l.shirt);
  b.SetTransform({0, kHip + 0.02f, 0}).AddFrustum(0.2f, 0.22f, 0.1f, 8, l.pants);
  b.SetTransform({0, kShoulder + 0.02f, 0}, Quaternion::identity(), {1, 0.45f, 0.9f}).AddIcosphere(0.26f, 1, l.shirt);
  // A big head reads at phone size; the cap sits high so the face shows
  // from the camera's height.
  const float headY = 1.42f, headR = 0.31f;
  b.SetTransform({0, headY, 0}).AddIcosphere(headR, 2, l.skin);
  // Shifted back and flattened, the hair reaches z = 0.22 in front, behind the face at 0.31, but z
  // = -0.36 at the back, where it covers the skull.
  b.SetTransform({0, headY + 0.02f, -0.07f}, Quaternion::identity(), {1.02f, 0.9f, 0.95f})
      .AddSphere(headR, 10, 6, l.hair);
  for (float side : {-1.0f, 1.0f}) {
    // The eye's centre lies just inside the head's surface, so its front half bulges out.
    b.SetTransform({side * 0.11f, headY - 0.02f, 0.28f}, Quaternion::identity(), {0.8f, 1.3f, 0.6f})
        .AddIcosphere(0.065f, 1, Color{0.12f, 0.1f, 0.14f});
    b.SetTransform({side * 0.2f, headY - 0.12f, 0.23f}, Quaternion::identity(), {1, 0.6f, 0.4f})
        .AddSphere(0.05f, 6, 4, Color{1.0f, 0.62f, 0.6f});
  }
  if (l.hasCap) {
    // Worn on the back of the head, its peak up, so the eyes show from above.
    b.SetTransform({0, headY + 0.17f, -0.05f}, Quaternion::Euler(-12, 0, 0), {1.05f, 0.58f, 1.05f})
        .AddSphere(headR, 12, 6, l.cap);
    b.SetTransform({0, headY + 0.17f, 0.26f}, Quaternion::Euler(-22, 0, 0))
        .AddBox({0.36f, 0.035f, 0.15f}, Shade(l.cap, 0.85f));
    b.SetTransform({0, headY + 0.3f, 0.12f}, Quaternion::Euler(-40, 0, 0)).AddBox({0.13f, 0.1f, 0.03f}, Color::white());
  }
  if (l.hasBag) {
    // The front of the bag reaches z = -0.19, inside the torso, so no gap shows at the back.
    b.SetTransform({0, kHip + 0.34f, -0.27f}).AddBox({0.34f, 0.4f, 0.16f}, l.bag);
    b.SetTransform({0, kHip + 0.44f, -0.36f}).AddBox({0.3f, 0.1f, 0.04f}, Shade(l.bag, 0.8f));
  }
  return b.Build("HumanoidBody");
}

// A limb hangs from its pivot along -y.
std::shared_ptr<Mesh> LegMesh(const HumanoidLook& l) {
  MeshBuilder b;
  // Starts just below the pivot, so the leg turns about its top end when the pose rotates it.
  b.SetTransform({0, -0.27f, 0}).AddCylinder(0.1f, 0.52f, 7, l.pants);
  b.SetTransform({0, -0.56f, 0.05f}).AddBox({0.17f, 0.12f, 0.28f}, l.shoes);
  return b.Build("HumanoidLeg");
}

std::shared_ptr<Mesh> ArmMesh(const HumanoidLook& l) {
  MeshBuilder b;
  b.SetTransform({0, -0.18f, 0}).AddCylinder(0.075f, 0.36f, 6, l.shirt);
  b.SetTransform({0, -0.42f, 0}).AddIcosphere(0.085f, 1, l.skin);
  // The forearm spans -0.24 to -0.40, overlapping both the sleeve, which ends at -0.36, and the
  // hand. It is thinner than the sleeve, so the overlap stays hidden.
  b.SetTransform({0, -0.32f, 0}).AddCylinder(0.065f, 0.16f, 6, l.skin);
  return b.Build("HumanoidArm");
}

}  // namespace

HumanoidLook AvatarLook() { return HumanoidLook{}; }

// Any index is accepted, as it wraps around the table. Adding a row changes which look larger or
// negative indices get. The rows fill HumanoidLook by position, so they depend on its field order.
HumanoidLook TrainerLook(int index) {
  // clang-format off
  static const HumanoidLook looks[] = {
      {{0.96f, 0.78f, 0.6f}, {0.1f, 0.1f, 0.12f}, {0.2f, 0.55f, 0.85f}, {0.2f, 0.2f, 0.25f}, {0.3f, 0.3f, 0.3f},
       {0.2f, 0.55f, 0.85f}, {0.4f, 0.4f, 0.45f}, true, false, 1.0f},
      {{0.78f, 0.56f, 0.4f}, {0.55f, 0.25f, 0.1f}, {0.3f, 0.7f, 0.35f}, {0.45f, 0.32f, 0.2f}, {0.35f, 0.22f, 0.12f},
       {0.3f, 0.7f, 0.35f}, {0.6f, 0.45f, 0.25f}, false, true, 1.0f},
      {{0.98f, 0.84f, 0.72f}, {0.85f, 0.7f, 0.3f}, {0.6f, 0.3f, 0.7f}, {0.25f, 0.2f, 0.3f}, {0.9f, 0.9f, 0.9f},
       {0.6f, 0.3f, 0.7f}, {0.9f, 0.5f, 0.6f}, true, false, 1.0f},
      {{0.6f, 0.42f, 0.3f}, {0.15f, 0.12f, 0.1f}, {0.95f, 0.6f, 0.15f}, {0.3f, 0.3f, 0.35f}, {0.2f, 0.2f, 0.2f},
       {0.15f, 0.15f, 0.18f}, {0.5f, 0.5f, 0.55f}, true, true, 1.05f},
  };
  // clang-format on
  const int n = static_cast<int>(sizeof(looks) / sizeof(looks[0]));
  // In C++ the remainder of a negative number is negative, hence the second step: with 4 looks, -1
  // gives (-1 + 4) % 4 = 3, and 5 gives 1.
  return looks[((index % n) + n) % n];
}

void BuildHumanoid(GameObject& model, const HumanoidLook& look) {
  // One white material is enough for the figure because the colours are in the meshes.
  auto material = Material::Create(ShaderKind::Lit, Color::white(), "Humanoid");
  Transform* root = model.transform();
  // Replaces whatever scale the model had. The pose's offsets are local to this root, so they grow
  // with the figure.
  root->SetLocalScale(Vector3::one() * look.height);
  GameObject* body = Part("Body", root, {}, BodyMesh(look), material);
  // Left and right limbs share a mesh, which works because both shapes are symmetric in x.
  auto leg = LegMesh(look), arm = ArmMesh(look);
  GameObject* legL = Part("LegL", root, {-kLegX, kHip, 0}, leg, material);
  GameObject* legR = Part("LegR", root, {kLegX, kHip, 0}, leg, material);
  // The arms hang from the body so that they follow its bob and lean, while the legs hang from the
  // root and keep their hips in place.
  GameObject* armL = Part("ArmL", body->transform(), {-kShoulderX, kShoulder, 0}, arm, material);
  GameObject* armR = Part("ArmR", body->transform(), {kShoulderX, kShoulder, 0}, arm, material);
  // Tilts the arms outward, clear of the torso. LateUpdate uses the same 8 degrees as its rest
  // angle, so change both.
  armL->transform()->SetLocalRotation(Quaternion::Euler(0, 0, -8));
  armR->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 8));
  auto* pose = model.AddComponent<HumanoidPose>();
  pose->body = Ref<Transform>(body->transform());
  pose->legLeft = Ref<Transform>(legL->transform());
  pose->legRight = Ref<Transform>(legR->transform());
  pose->armLeft = Ref<Transform>(armL->transform());
  pose->armRight = Ref<Transform>(armR->transform());
}

void HumanoidPose::Awake() {
  // Looked up once, so an Animator added after this is not noticed. Without one the figure just
  // stands and breathes.
  anim_ = Ref<Animator>(GetComponent<Animator>());
  render_ = gameObject()->world().FindModule<RenderModule>();
}

void HumanoidPose::LateUpdate() {
  const float dt = Time::deltaTime();
  time_ += dt;
  float target = 0;
  if (Animator* a = anim_.get()) {
    const AnimatorPose p = a->GetPose();
    // During a crossfade both poses count: walk at 0.3 blending with idle gives a target of 0.3,
    // and walk blending into run adds up to the full weight. If both match, the stride follows the
    // incoming one. With no match, cycle_ keeps its last value while the stride fades out.
    for (const AnimatedPose* s : {&p.current, &p.next}) {
      if (!s->valid() || s->weight <= 0) continue;
      const std::string_view n = s->state;
      if (n == "walk" || n == "Walk" || n == "run" || n == "Run") {
        target += s->weight;
        cycle_ = s->normalizedTime;
      }
    }
  }
  // Ease in and out of the stride rather than snapping.
  walk_ = Mathf::MoveTowards(walk_, target, dt * 6.0f);
  // The limbs are only looked at: a world that draws nothing keeps the clocks
  // above (so drawing again resumes the same pose) and skips the rest.
  if (render_ && !render_->renderingEnabled) return;
  const float tau = 2 * Mathf::PI;
  // Up to 38 degrees each way. Whole loops in normalizedTime do not matter, as the sine repeats
  // every 1.0.
  const float swing = std::sin(cycle_ * tau) * 38.0f * walk_;
  const float breathe = std::sin(time_ * tau / 2.2f);
  if (Transform* t = legLeft.get()) t->SetLocalRotation(Quaternion::Euler(swing, 0, 0));
  if (Transform* t = legRight.get()) t->SetLocalRotation(Quaternion::Euler(-swing, 0, 0));
  // Each arm swings against the leg on its own side, at 0.8 of its angle, so 30.4 degrees at most.
  if (Transform* t = armLeft.get()) t->SetLocalRotation(Quaternion::Euler(-swing * 0.8f, 0, -8 - 2 * breathe));
  if (Transform* t = armRight.get()) t->SetLocalRotation(Quaternion::Euler(swing * 0.8f, 0, 8 + 2 * breathe));
  if (Transform* t = body.get()) {
    // Two bobs per stride, a breath when standing.
    const float bob = walk_ * std::fabs(std::sin(cycle_ * tau)) * 0.06f + (1 - walk_) * breathe * 0.01f;
    // Overwrites the body's local pose each drawn frame, so other code should move the model
    // instead.
    t->SetLocalPosition({0, bob, 0});
    t->SetLocalRotation(Quaternion::Euler(walk_ * 6.0f, 0, 0));
  }
}

}  // namespace cf::content::visuals
