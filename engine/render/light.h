#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

enum class LightType { Directional };

// A directional light shining along its object's forward axis. The brightest
// enabled one lights the scene; without any, a soft light from above is used.
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1.0f;

  void OnEnable() override;
  void OnDisable() override;
};

// Scene-wide lighting and fog of the current world.
struct RenderSettings {
  Color ambientLight{0.45f, 0.45f, 0.5f, 1.0f};
  bool fog = false;
  Color fogColor{0.7f, 0.8f, 0.9f, 1.0f};
  float fogStartDistance = 30.0f;
  float fogEndDistance = 120.0f;
  // Blob shadows.
  Color shadowColor{0, 0, 0, 0.35f};
  // Ground height under a point, for placing blob shadows; when unset a shadow
  // lies at its object's own height.
  std::function<float(Vector3)> groundHeight;

  // The current world's settings.
  static RenderSettings& Get();
};

}  // namespace cf
