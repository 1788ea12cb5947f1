#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace cf {

// A ribbon left behind a moving object. Points are recorded once per frame
// before drawing when the object moved at least minVertexDistance, and fade
// out after `time` seconds. Disabling keeps the points; Clear() drops them.
class TrailRenderer : public Renderer {
 public:
  float time = 1.0f;
  float minVertexDistance = 0.1f;
  float startWidth = 0.3f;  // at the object
  float endWidth = 0.0f;    // at the oldest point
  float widthMultiplier = 1.0f;
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  bool emitting = true;
  bool autodestruct = false;

  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int i) const;

  void OnEnable() override;
  void OnDisable() override;
  // Records and ages points (called by the render module each frame).
  void Step(float dt);

 protected:
  bool LocalBounds(Bounds* out) const override;
  bool BoundsInWorldSpace() const override { return true; }
  void Collect(RenderCollector& out) override;

 private:
  struct Point {
    Vector3 position;
    float born;
  };
  std::vector<Point> points_;
  float clock_ = 0;
  bool hadPoints_ = false;
};

// A polyline through given points, drawn as a camera-facing ribbon.
class LineRenderer : public Renderer {
 public:
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  float widthMultiplier = 1.0f;
  Color startColor = Color::white();
  Color endColor = Color::white();

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with copies of the last point (or the origin), or drops points from the end.
  void SetPositionCount(int n);
  void SetPosition(int index, Vector3 p);
  Vector3 GetPosition(int index) const;
  void SetPositions(std::vector<Vector3> ps) { positions_ = std::move(ps); }
  const std::vector<Vector3>& positions() const { return positions_; }

 protected:
  bool LocalBounds(Bounds* out) const override;
  bool BoundsInWorldSpace() const override { return useWorldSpace; }
  void Collect(RenderCollector& out) override;

 private:
  std::vector<Vector3> positions_;
};

}  // namespace cf
