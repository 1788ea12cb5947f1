#include "content/visuals/scene_look.h"

#include "content/battle_zones.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_module.h"
#include "engine/render/virtual_camera.h"

namespace cf::content::visuals {

Camera* SetUpMainCamera(GameObject& go) {
  go.tag = "MainCamera";
  auto* cam = go.AddComponent<Camera>();
  cam->fieldOfView = 55.0f;
  cam->nearClipPlane = 0.3f;
  cam->farClipPlane = 200.0f;
  cam->backgroundColor = Atmosphere{}.sky;
  auto* brain = go.AddComponent<CameraBrain>();
  brain->defaultBlendTime = 1.0f;
  brain->defaultBlendStyle = CameraBlendStyle::EaseInOut;
  // A pose to start from before any rig is live (the home screen).
  go.transform()->SetPositionAndRotation({0, kFollowHeight, -kFollowDistance},
                                         Quaternion::LookRotation(Vector3{0, -kFollowHeight, kFollowDistance}));
  return cam;
}

VirtualCamera* AddFollowRig(Transform* target) {
  GameObject* go = GameObject::Create("FollowCam");
  auto* v = go->AddComponent<VirtualCamera>();
  v->SetPortraitFollow(target, kFollowDistance, kFollowHeight, kFollowLookHeight);
  v->priority = kFollowPriority;
  v->positionDamping = kFollowDamping;
  v->fieldOfView = 55.0f;
  return v;
}

PrefabRef CaptureCamTemplate() {
  static PrefabRef rig = MakePrefab("CaptureCam", [](GameObject& root) {
    // The rig stands on the beaten monster: the eye is low on the team's side
    // of it, looking at it, so the monster and the capture bar over its head
    // fill the screen.
    GameObject* cam = GameObject::Create("CaptureVirtualCamera");
    cam->transform()->SetParent(root.transform(), false);
    const Vector3 eye{0, 2.6f, -4.4f}, target{0, 0.7f, 0};
    cam->transform()->SetLocalPosition(eye);
    cam->transform()->SetLocalRotation(Quaternion::LookRotation(target - eye));
    auto* v = cam->AddComponent<VirtualCamera>();
    v->priority = kCapturePriority;
    v->body = VirtualCamera::Body::Transform;
    v->aim = VirtualCamera::Aim::Transform;
    v->fieldOfView = 50.0f;
    v->blendInTime = 0.8f;
  });
  return rig;
}

void AddSun() {
  GameObject* go = GameObject::Create("Sun");
  // From above, a little from the left and from behind the camera, so faces
  // towards the viewer are lit and shadows fall up the screen.
  go->transform()->SetRotation(Quaternion::Euler(55, 25, 0));
  auto* l = go->AddComponent<Light>();
  l->color = Atmosphere{}.sun;
  l->intensity = Atmosphere{}.sunIntensity;
}

void ApplyAtmosphere(const Atmosphere& a) {
  RenderSettings& s = RenderSettings::Get();
  s.ambientLight = a.ambient;
  s.fog = true;
  s.fogColor = a.sky;
  s.fogStartDistance = a.fogStart;
  s.fogEndDistance = a.fogEnd;
  s.shadowColor = {0.05f, 0.08f, 0.12f, 0.5f};
  // Above the ground patches (their tops are at 0.02), so discs never flicker.
  s.groundHeight = [](Vector3) { return 0.03f; };
  if (Camera* cam = Camera::main()) cam->backgroundColor = a.sky;
  for (Light* l : FindObjectsOfType<Light>()) {
    l->color = a.sun;
    l->intensity = a.sunIntensity;
  }
}

Atmosphere MapAtmosphere(int mapIndex) {
  Atmosphere a;
  switch (mapIndex) {
    case 1:  // forest: greener shade, closer fog
      a.sky = Color::FromHex(0xa8d8c0);
      a.ambient = {0.44f, 0.52f, 0.48f, 1};
      a.sun = {1.0f, 0.95f, 0.8f, 1};
      a.fogStart = 20;
      a.fogEnd = 60;
      break;
    case 2:  // shore: bright, open
      a.sky = Color::FromHex(0x8fdcf5);
      a.ambient = {0.52f, 0.54f, 0.6f, 1};
      a.sunIntensity = 0.65f;
      break;
    case 3:  // snow: pale, cool, hazy
      a.sky = Color::FromHex(0xd6e6f2);
      a.ambient = {0.56f, 0.6f, 0.68f, 1};
      a.sun = {0.95f, 0.97f, 1.0f, 1};
      a.sunIntensity = 0.5f;
      a.fogStart = 18;
      a.fogEnd = 55;
      break;
    case 4:  // town: warm late afternoon
      a.sky = Color::FromHex(0xf5d7a8);
      a.ambient = {0.5f, 0.46f, 0.46f, 1};
      a.sun = {1.0f, 0.88f, 0.72f, 1};
      break;
    default: break;
  }
  return a;
}

}  // namespace cf::content::visuals
