#pragma once
#include <memory>

#include "engine/resources/sprite.h"
#include "engine/ui/graphic.h"

namespace cf {

// A sprite (or a plain colour) in a rectangle.
//
// Filled images draw only fillAmount of the sprite: Horizontal from the left
// (fillOrigin 0) or right (1); Vertical from the bottom (0) or top (1);
// Radial90 around a corner (0 bottom-left, 1 top-left, 2 top-right,
// 3 bottom-right); Radial180 around an edge's middle (0 bottom, 1 left, 2 top,
// 3 right); Radial360 around the centre starting at the bottom (0), right (1),
// top (2) or left (3); clockwise unless fillClockwise is false. Sliced images
// keep the sprite's border at its pixel size. Tiled images draw as Simple.
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool fillCenter = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Kept within 0..1.
  void SetFillAmount(float v);

  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();
  // The local rectangle actually drawn (preserveAspect applied).
  Rect GetDrawingRect() const;

  void PopulateMesh(UIMesh& mesh) const override;
  const Sprite* mainSprite() const override { return sprite.get(); }

 private:
  void AddSliced(UIMesh& mesh, Rect r, Color c) const;
  void AddFilled(UIMesh& mesh, Rect r, Color c) const;
  void AddSector(UIMesh& mesh, Rect r, Vector2 centre, float startRad, float sweepRad, Color c) const;
  float fillAmount_ = 1.0f;
};

}  // namespace cf
