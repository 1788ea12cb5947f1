#pragma once
// The camera, light and air of the game: the main camera with its brain, the
// portrait follow rig over the avatar, the sun, and each map's sky and fog.
#include "engine/core/math.h"
#include "engine/core/prefab.h"

namespace cf {
class Camera;
class GameObject;
class Transform;
class VirtualCamera;
}  // namespace cf

namespace cf::content::visuals {

// How the follow rig frames the avatar in portrait: behind and above it,
// looking down at about 50 degrees so the path ahead fills the tall screen.
inline constexpr float kFollowDistance = 9.0f;
inline constexpr float kFollowHeight = 11.0f;
inline constexpr float kFollowLookHeight = 0.4f;
inline constexpr float kFollowDamping = 0.12f;
inline constexpr int kFollowPriority = 10;

// Makes `go` the main camera: a perspective Camera tagged "MainCamera" and a
// CameraBrain that poses it from the live virtual camera. Returns the camera.
Camera* SetUpMainCamera(GameObject& go);
// The follow rig on the avatar's camera target (priority kFollowPriority).
VirtualCamera* AddFollowRig(Transform* target);
// The capture camera rig: instantiated under a wild battle zone, it outranks
// the arena camera and frames the enemy's place up close; destroying it
// blends the view back to the arena.
inline constexpr int kCapturePriority = 30;
PrefabRef CaptureCamTemplate();

// A directional sun from the upper left behind the viewer.
void AddSun();

// A map's air: sky colour behind everything, ambient light and distance fog.
struct Atmosphere {
  Color sky{0.62f, 0.82f, 0.96f, 1};
  // Ambient plus the sun on a face turned to it stays near 1: colours keep
  // their hue instead of washing out to white.
  Color ambient{0.5f, 0.52f, 0.6f, 1};
  Color sun{1.0f, 0.96f, 0.88f, 1};
  float sunIntensity = 0.6f;
  float fogStart = 26.0f;
  float fogEnd = 70.0f;
};
// Applies it to the current world and its main camera.
void ApplyAtmosphere(const Atmosphere& a);
// The atmosphere of map n (0 meadow, 1 forest, 2 shore, 3 snow, 4 town).
Atmosphere MapAtmosphere(int mapIndex);

}  // namespace cf::content::visuals
