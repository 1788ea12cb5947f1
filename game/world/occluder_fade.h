#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Material;
class Renderer;

// Fades the map's obstacles (the children of its object: trees, rocks,
// houses) that stand between the main camera and the avatar, so a tree near
// the camera never hides the avatar; they come back when the view clears.
class OccluderFade : public NVBehaviour {
 public:
  // How see-through a faded obstacle is, and the radius around an obstacle's
  // middle that counts as blocking (scaled by its size).
  static constexpr float FADED_ALPHA = 0.3f;
  static constexpr float BLOCK_RADIUS = 1.4f;
  static constexpr float MID_HEIGHT = 2.2f;

  void LateUpdate() override;
  void OnDisable() override;
  // Whether this child obstacle is faded now.
  bool IsFaded(const GameObject* obstacle) const;

 private:
  struct Faded {
    Ref<GameObject> obstacle;
    std::vector<std::pair<Ref<Renderer>, std::shared_ptr<Material>>> originals;
  };
  void Fade(GameObject* obstacle);
  void Restore(Faded& f);
  std::vector<Faded> _faded;
  struct Kept {
    const Transform* obstacle = nullptr;
    std::uint32_t stamp = 0;
    Vector3 middle;
    float size = 0;
    std::uint64_t view = 0;  // the segment `blocks` was judged against (0: none)
    bool blocks = false;
  };
  std::vector<Kept> _kept;  // by child index
  std::uint64_t _keptVersion = 0;
  // The last camera-to-avatar segment, numbered each time it moves.
  Vector3 _viewEye, _viewTarget;
  std::uint64_t _view = 1;
  std::vector<GameObject*> _blocking;
};

}  // namespace cf
