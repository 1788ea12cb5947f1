#pragma once
// The people of the game (the avatar, trainers, traders): a low-poly figure
// with a cap, built from a few colours, and a pose driver that swings its
// arms and legs while its animator walks.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {
class Animator;
class GameObject;
class RenderModule;
}  // namespace cf

namespace cf::content::visuals {

struct HumanoidLook {
  Color skin{0.98f, 0.80f, 0.64f};
  Color hair{0.30f, 0.20f, 0.14f};
  Color shirt{0.90f, 0.25f, 0.22f};
  Color pants{0.22f, 0.30f, 0.52f};
  Color shoes{0.95f, 0.95f, 0.95f};
  Color cap{0.95f, 0.25f, 0.2f};
  Color bag{0.98f, 0.75f, 0.2f};
  bool hasCap = true;
  bool hasBag = true;
  float height = 1.0f;  // 1: about 1.75 units tall
};

// The avatar's colours, and a few for other people by index.
HumanoidLook AvatarLook();
HumanoidLook TrainerLook(int index);

// Builds the figure under `model` (feet at its origin, facing +z) and adds a
// HumanoidPose to it; the model's Animator, if any, drives the pose.
void BuildHumanoid(GameObject& model, const HumanoidLook& look);

class HumanoidPose : public Component {
 public:
  Ref<Transform> body, legLeft, legRight, armLeft, armRight;
  float scale = 1;

  void Awake() override;
  void LateUpdate() override;

 private:
  Ref<Animator> anim_;
  const RenderModule* render_ = nullptr;  // outlives the objects
  float time_ = 0, walk_ = 0, cycle_ = 0;
};

}  // namespace cf::content::visuals
