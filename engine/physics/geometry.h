#pragma once
// World-space shapes and the exact tests between them: overlap with a contact,
// closest point, ray and sphere casts. Used by the physics world; no objects here.
#include <cstdint>

#include "engine/core/math.h"

namespace cf {

class Transform;

// What a collider asks for, in its object's local frame.
struct ShapeParams {
  enum class Kind : std::uint8_t { Sphere, Box, Capsule };
  Kind kind = Kind::Sphere;
  Vector3 center;
  Vector3 size;       // box
  float radius = 0;   // sphere, capsule
  float height = 0;   // capsule
  int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
  bool operator==(const ShapeParams&) const = default;
};

namespace geom {

// A sphere and a capsule are both a segment swept by a radius (a sphere's
// segment has equal ends); a box is an oriented box.
struct Shape {
  enum class Kind : std::uint8_t { Rounded, Box };
  Kind kind = Kind::Rounded;
  Vector3 a, b;                                                             // rounded: segment ends
  float radius = 0;                                                         // rounded
  Vector3 center;                                                           // box
  Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};  // box, unit
  Vector3 half;                                                             // box half extents
};

// The world shape of params under a transform: position, rotation and lossy
// scale. Spheres take the largest scale axis, capsules the largest of the two
// across their axis, as engines usually do. Sizes and scales count by their
// magnitude; non-finite ones count as zero.
Shape MakeShape(const ShapeParams& p, const Transform& t);
Shape MakeSphere(Vector3 center, float radius);

Bounds ShapeBounds(const Shape& s);

// Where two overlapping shapes meet. normal points from the second shape
// towards the first; depth is how far they interpenetrate (0 when touching).
struct Contact {
  Vector3 point;
  Vector3 normal = Vector3::up();
  float depth = 0;
};

// True when the shapes overlap or touch. Box against box uses the separating
// axis test; its contact point is an estimate between the two boxes.
bool Overlap(const Shape& s, const Shape& t, Contact* contact = nullptr);

// The point of s closest to p (p itself when inside).
Vector3 ClosestPoint(const Shape& s, Vector3 p);
// Distance from p to s, 0 inside.
float Distance(const Shape& s, Vector3 p);
bool Contains(const Shape& s, Vector3 p);

// First entry of a ray (unit direction) into s within maxDistance. A ray that
// starts inside s does not hit it, as in common engines.
bool Raycast(const Shape& s, Vector3 origin, Vector3 dir, float maxDistance, float& distance, Vector3& normal);

// A sphere of radius r swept from origin along dir. A sphere that already
// overlaps s at the start does not hit it. point is on the surface of s.
bool SphereCast(const Shape& s, Vector3 origin, float r, Vector3 dir, float maxDistance, float& distance,
                Vector3& normal, Vector3& point);

// Closest points of segments p1q1 and p2q2; returns the squared distance.
float ClosestSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2);
Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b);

}  // namespace geom
}  // namespace cf
