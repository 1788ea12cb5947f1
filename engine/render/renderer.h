#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace cf {

class RenderCollector;

// Base of everything drawn in the 3D world. Holds the materials, shared or
// per-renderer copies, with the usual engine semantics:
//  - sharedMaterial(s): what is assigned; editing it changes every renderer using it;
//  - material() / materials(): this renderer's own copies, made on first use
//    (the copy then is the assigned material, so sharedMaterial returns it too).
// Registers with the world's render module while enabled and active; a
// subclass overriding OnEnable/OnDisable must call the base.
class Renderer : public Component {
 public:
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms);

  // This renderer's copy of the first material (made on the first call; null
  // when there is no material).
  std::shared_ptr<Material> material();
  // Assigns m as this renderer's own material in slot 0 (no copy is made).
  void SetMaterial(std::shared_ptr<Material> m);
  // Copies of every slot, made on first use.
  std::vector<std::shared_ptr<Material>> materials();
  void SetMaterials(std::vector<std::shared_ptr<Material>> ms);

  // World-space box around what this renderer draws (empty at the position when nothing).
  Bounds bounds() const;
  // Drawn by a camera in the last rendered frame.
  bool isVisible() const { return visible_; }

  // Draws a blob shadow under the world bounds.
  bool castShadows = false;
  // Within one render queue, lower draws first.
  int sortingOrder = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class RenderModule;
  // Local-space box of the geometry; false when there is nothing to draw.
  virtual bool LocalBounds(Bounds* out) const = 0;
  // Adds this renderer's geometry for one camera.
  virtual void Collect(RenderCollector& out) = 0;
  // Whether the bounds are in world space already (particles and trails simulated in world space).
  virtual bool BoundsInWorldSpace() const { return false; }

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> own_;  // slot holds this renderer's own copy
  bool visible_ = false;
};

}  // namespace cf
