#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace cf {

// Triangles of one UI graphic in screen pixels (origin bottom-left). uv (0, 0)
// is the sprite's bottom-left corner, (1, 1) its top-right.
struct UIVertex {
  Vector2 position;
  Vector2 uv;
  Color color;
};

struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  std::uint32_t AddVertex(Vector2 p, Vector2 uv, Color c) {
    vertices.push_back({p, uv, c});
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
  std::size_t triangleCount() const { return indices.size() / 3; }
};

}  // namespace cf
