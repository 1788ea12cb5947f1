/*
 * Keeps a material's colours and floats in maps keyed by property name, and ties its render queue
 * to the shader kind. The constructor and SetShader both take the queue from DefaultQueue and give
 * Lit an emission entry. Setters insert or overwrite and then bump the version, while getters fall
 * back to a default without inserting.
 */
#include "engine/render/material.h"

namespace cf {

namespace {
bool Declares(ShaderKind k, std::string_view name) {
  if (name == "_Color") return true;
  if (k == ShaderKind::Lit) return name == "_EmissionColor" || name == "_Glossiness";
  return false;
}
int DefaultQueue(ShaderKind k) {
  return k == ShaderKind::Transparent || k == ShaderKind::Additive ? RenderQueue::Transparent : RenderQueue::Geometry;
}
}  // namespace

Material::Material(ShaderKind shader, Color color) : shader_(shader) {
  name = "Material";
  renderQueue = DefaultQueue(shader);
  colors_.emplace("_Color", color);
  if (shader == ShaderKind::Lit) colors_.emplace("_EmissionColor", Color::black());
}

std::shared_ptr<Material> Material::Create(ShaderKind shader, Color color, std::string name) {
  auto m = std::make_shared<Material>(shader, color);
  m->name = std::move(name);
  return m;
}

std::shared_ptr<Material> Material::Clone() const {
  // The constructor's seeded entries are replaced wholesale below. The texture is shared, not
  // duplicated, and version_ is not carried over, so the copy starts at 1.
  auto m = std::make_shared<Material>(shader_);
  m->name = name + " (Instance)";
  m->colors_ = colors_;
  m->floats_ = floats_;
  m->mainTexture = mainTexture;
  m->renderQueue = renderQueue;
  m->fog = fog;
  m->doubleSided = doubleSided;
  return m;
}

void Material::SetShader(ShaderKind kind) {
  shader_ = kind;
  // This discards a renderQueue set by hand, so custom queues must be assigned after SetShader.
  renderQueue = DefaultQueue(kind);
  // try_emplace leaves an emission colour that was set earlier untouched.
  if (kind == ShaderKind::Lit) colors_.try_emplace("_EmissionColor", Color::black());
  ++version_;
}

bool Material::HasProperty(std::string_view n) const { return Declares(shader_, n); }

Color Material::GetColor(std::string_view n) const {
  auto it = colors_.find(n);
  return it == colors_.end() ? Color::black() : it->second;
}

void Material::SetColor(std::string_view n, Color c) {
  auto it = colors_.find(n);
  if (it == colors_.end())
    colors_.emplace(std::string(n), c);
  else
    it->second = c;
  ++version_;
}

float Material::GetFloat(std::string_view n) const {
  auto it = floats_.find(n);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view n, float v) {
  auto it = floats_.find(n);
  if (it == floats_.end())
    floats_.emplace(std::string(n), v);
  else
    it->second = v;
  ++version_;
}

}  // namespace cf
