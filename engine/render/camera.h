#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ray.h"

namespace cf {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

// A view into the world. Screen points are in pixels with the origin at the
// bottom left and z the distance in front of the camera along its forward axis
// (world units); viewport points are the same with x and y in 0..1.
// The main camera is the first enabled camera tagged "MainCamera".
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.53f, 0.75f, 0.92f, 1.0f};
  // Cameras draw in ascending depth.
  float depth = 0.0f;
  // Layers drawn (bit n: layer n).
  std::uint32_t cullingMask = 0xffffffffu;
  // Normalised part of the screen this camera draws into.
  Rect rect{0, 0, 1, 1};

  static Camera* main();
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  int scaledPixelWidth() const { return pixelWidth(); }
  int scaledPixelHeight() const { return pixelHeight(); }
  Rect pixelRect() const;
  float aspect() const;

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  // Several points at once: the camera's matrices are made once for all.
  // pixels, when given, receives the pixelRect() they were made with.
  void WorldToScreenPoints(const Vector3* world, Vector3* screen, int count, Rect* pixels = nullptr) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the screen point (pixels).
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // What WorldToScreenPoints last made its matrices from: labels ask several
  // times a frame of a camera that has not moved.
  struct Posed {
    std::uint64_t hierarchy = 0;
    std::uint32_t stamp = 0;
    int screenW = 0, screenH = 0;
    float fov = 0, nearPlane = 0, farPlane = 0, orthoSize = 0;
    float rx = 0, ry = 0, rw = 0, rh = 0;
    bool ortho = false;
    bool operator==(const Posed&) const = default;
  };
  mutable Posed posed_{};
  mutable bool posedKnown_ = false;
  mutable Matrix4x4 posedView_, posedProjection_;
  mutable Rect posedPixels_;
};

}  // namespace cf
