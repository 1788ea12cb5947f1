/*
 * Keeps a renderer's material slots and works out its world-space box. Each slot in materials_ has
 * a flag in own_ saying whether it already belongs to this renderer alone, so the setters change
 * both vectors together. The getters that hand out own copies clone a slot once and return that
 * clone afterwards. Enabling and disabling add and remove the renderer in the world's
 * RenderModule, which holds it by raw pointer.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"

namespace cf {

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    own_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    own_[0] = false;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
  materials_ = std::move(ms);
  own_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty() || !materials_[0]) return nullptr;
  if (!own_[0]) {
    materials_[0] = materials_[0]->Clone();
    own_[0] = true;
  }
  return materials_[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  SetSharedMaterial(std::move(m));
  // SetSharedMaterial has made sure slot 0 exists but cleared its flag; setting it again stops
  // material() from cloning m.
  own_[0] = true;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i] && !own_[i]) {
      materials_[i] = materials_[i]->Clone();
      own_[i] = true;
    }
  return materials_;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> ms) {
  materials_ = std::move(ms);
  own_.assign(materials_.size(), true);
}

Bounds Renderer::bounds() const {
  Bounds local;
  Transform* t = transform();
  if (!LocalBounds(&local)) return {t->position(), {}};
  if (BoundsInWorldSpace()) return local;
  Matrix4x4 m = t->localToWorldMatrix();
  // Transformed box: centre moves, extents are summed through |M|.
  Vector3 c = m.MultiplyPoint(local.center);
  Vector3 e;
  // Half sizes (2, 1, 1) turned 45 degrees about z give x and y of about 0.707 * 2 + 0.707 * 1 =
  // 2.12.
  for (int r = 0; r < 3; ++r)
    e[r] = std::fabs(m.at(r, 0)) * local.extents.x + std::fabs(m.at(r, 1)) * local.extents.y +
           std::fabs(m.at(r, 2)) * local.extents.z;
  return {c, e};
}

void Renderer::OnEnable() { gameObject()->world().Module<RenderModule>().Add(this); }

void Renderer::OnDisable() {
  visible_ = false;
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

}  // namespace cf
