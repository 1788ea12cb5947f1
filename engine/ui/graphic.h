#pragma once
#include <cstdint>
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_mesh.h"

namespace cf {

class Canvas;
class RectTransform;
class Sprite;

// Something drawn on a canvas: an image, a text. Draw order is hierarchy
// order (later siblings on top); hit tests go the other way.
class Graphic : public Component {
 public:
  Color color = Color::white();
  // Whether pointer hits stop here. A graphic with alpha 0 still blocks when this is on.
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The nearest canvas above (or on) this object.
  Canvas* canvas() const;

  // A second colour multiplied in when drawing, set by buttons' tints and
  // cross-fades (the graphic's own colour stays what the game set).
  Color tintColor() const { return tint_; }
  void SetTintColor(Color c);
  // Fades the tint to target over duration seconds (real time when ignoreTimeScale).
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  bool isFading() const { return fading_; }

  // Product of the canvas group alphas above this object.
  float inheritedAlpha() const;
  // What the renderer draws with: color * tint, alpha times the group alpha.
  Color renderColor() const;

  // Whether a screen point hits this graphic's rectangle (as of the last layout pass).
  virtual bool Raycast(Vector2 screenPoint) const;
  // Triangles in screen pixels, coloured with renderColor().
  virtual void PopulateMesh(UIMesh& mesh) const;
  // The sprite to texture with, or nullptr for plain colour.
  virtual const Sprite* mainSprite() const { return nullptr; }

  // The event system calls this once per frame while a fade runs.
  void AdvanceFade(float scaledDt, float unscaledDt);

  void Awake() override;

 protected:
  // Adds a quad of a local rectangle with the given uv rectangle.
  void AddQuad(UIMesh& mesh, Rect local, Rect uv, Color c) const;
  Vector2 ToScreen(Vector2 local) const;

 private:
  Color tint_ = Color::white();
  Color fadeFrom_, fadeTo_;
  float fadeElapsed_ = 0, fadeDuration_ = 0;
  bool fadeUnscaled_ = true;
  bool fading_ = false;

  // A quick answer for points far from the graphic, see Raycast.
  bool OutsideHitBounds(Vector2 p, Rect r) const;
  struct HitBounds {
    Rect rect, box;
    std::uint64_t version = 0;
    std::uint32_t stamp = 0;
    bool known = false, usable = false;
  };
  mutable HitBounds hit_;
};

}  // namespace cf
