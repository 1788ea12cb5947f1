#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/core/asset.h"

namespace cf {

// What a material draws with. Every kind has a "_Color" property that tints
// the vertex colours; Lit also has "_EmissionColor" (added light).
enum class ShaderKind {
  Lit,          // vertex colour x _Color, lit by the directional light and ambient, optional fog
  Unlit,        // vertex colour x _Color (x texture), no lighting
  Transparent,  // as Unlit, alpha blended, drawn after opaque things from far to near
  Additive,     // as Transparent, added onto what is behind (glows, sparks)
};

// Render queues, as common engines number them.
namespace RenderQueue {
inline constexpr int Geometry = 2000;
inline constexpr int Transparent = 3000;
}  // namespace RenderQueue

// A shader kind plus named colour and float properties. Renderers share
// materials; Renderer::material() hands out a per-renderer copy.
class Material : public Asset {
 public:
  explicit Material(ShaderKind shader = ShaderKind::Lit, Color color = Color::white());
  static std::shared_ptr<Material> Create(ShaderKind shader = ShaderKind::Lit, Color color = Color::white(),
                                          std::string name = "Material");
  // A copy with the same shader and properties, named "<name> (Instance)".
  std::shared_ptr<Material> Clone() const;

  ShaderKind shader() const { return shader_; }
  // Changing the kind keeps the properties both kinds know and resets the queue.
  void SetShader(ShaderKind kind);
  bool isTransparent() const { return shader_ == ShaderKind::Transparent || shader_ == ShaderKind::Additive; }

  // True for the properties the shader kind declares ("_Color", ...).
  bool HasProperty(std::string_view name) const;
  // Unknown names read as the default (black, 0). Setting an undeclared name is
  // kept but has no effect on drawing.
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, Color c);
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float v);

  // "_Color".
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }

  std::shared_ptr<Texture2D> mainTexture;
  // Lower draws first. Defaults from the shader kind.
  int renderQueue = RenderQueue::Geometry;
  // Lit only: whether the scene's fog applies.
  bool fog = true;
  // Opaque kinds draw both faces when true.
  bool doubleSided = false;

  // Bumped by every property change (backends and tests can notice edits).
  std::uint32_t version() const { return version_; }

 private:
  ShaderKind shader_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::uint32_t version_ = 1;
};

}  // namespace cf
