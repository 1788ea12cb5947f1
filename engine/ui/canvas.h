#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

class CanvasScaler;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a UI tree.
//
// A root screen-space canvas covers the screen: each layout pass places its
// transform at the screen centre with a uniform scale of scaleFactor and sizes
// its rectangle to screen size / scaleFactor canvas units. Its descendants are
// therefore laid out in canvas units (reference pixels), while their transform
// positions are screen pixels. Camera-space canvases are treated as overlays.
// World-space canvases keep the transform they are given and take no pointer hits.
//
// Canvases draw in ascending sortingOrder (ties: the one created later on top);
// inside a canvas, hierarchy order (later siblings on top). A canvas inside
// another one is part of its parent's tree.
class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  // Screen pixels per canvas unit; a CanvasScaler on the object sets it each pass.
  float scaleFactor = 1.0f;
  float referencePixelsPerUnit = 100.0f;

  RectTransform* rectTransform() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }

  // Places a root screen-space canvas over the screen (scale, size, centre).
  void UpdateScreenGeometry();
  // What a placement depends on from the screen; the layout pass reads it once for every canvas.
  struct ScreenShape {
    int width = 0, height = 0;
    float dpi = 0;
    static ScreenShape Now();
    bool operator==(const ScreenShape&) const = default;
  };
  // The layout pass's form, for a canvas known to be a root: the tree is only
  // walked when syncTree is set (the hierarchy changed) or the geometry did.
  void PlaceOnScreen(bool syncTree) { PlaceOnScreen(syncTree, ScreenShape::Now()); }
  void PlaceOnScreen(bool syncTree, const ScreenShape& screen);
  // Runs the current world's layout pass now.
  static void ForceUpdateCanvases();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Whether a canvas sits above, remembered until the world's structure changes
  // (every hit test and draw list asks each canvas).
  mutable std::uint64_t rootVersion_ = 0;
  mutable bool rootKnown_ = false;
  mutable bool isRoot_ = true;
  // What the last placement was done for, so a pass where none of it moved
  // (the screen, the scale, the canvas's transform or the structure) is free.
  struct Placed {
    std::uint64_t structure = 0;
    std::uint32_t stamp = 0;
    ScreenShape screen;
    float factor = 0;
    bool operator==(const Placed&) const = default;
  };
  Placed placed_{};
  bool placedKnown_ = false;
  CanvasScaler* scaler_ = nullptr;  // as of placed_.structure
  RectTransform* rect_ = nullptr;   // the same
};

// Sets its canvas's scale factor from the screen size.
//
// ScaleWithScreenSize with MatchWidthOrHeight: scale = 2^lerp(log2(w / refW),
// log2(h / refH), matchWidthOrHeight): 0 matches the width, 1 the height, in
// between blends the two on a log scale. Expand uses the smaller ratio, Shrink
// the larger. ConstantPixelSize uses scaleFactor. Constant physical size
// scales by dpi / 96.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1248.0f, 2688.0f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;
  float referencePixelsPerUnit = 100.0f;

  // Inline: every layout pass asks for every canvas.
  float ComputeScaleFactor(Vector2 screenSize, float dpi) const {
    const Asked now{screenSize,  referenceResolution, dpi, matchWidthOrHeight, scaleFactor,
                    uiScaleMode, screenMatchMode};
    if (!answered_ || !(now == asked_)) {
      answer_ = Compute(screenSize, dpi);
      asked_ = now;
      answered_ = true;
    }
    return answer_;
  }

 private:
  float Compute(Vector2 screenSize, float dpi) const;
  // The last answer and what it was asked with: every layout pass asks, and
  // the screen and settings seldom change.
  struct Asked {
    Vector2 screen, reference;
    float dpi, match, factor;
    ScaleMode mode;
    ScreenMatchMode matchMode;
    bool operator==(const Asked&) const = default;
  };
  mutable Asked asked_{};
  mutable float answer_ = 1.0f;
  mutable bool answered_ = false;
};

// Lets a root canvas take pointer hits; canvases without one are never hit.
class GraphicRaycaster : public Component {
 public:
  bool ignoreReversedGraphics = true;
};

}  // namespace cf
