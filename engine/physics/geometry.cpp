/*
 * Builds world-space shapes from collider parameters and answers overlap, closest-point, ray and
 * sphere-sweep queries on them. MakeShape reduces spheres and capsules to a segment with a radius,
 * and boxes to a centre, three axes and half extents, so the queries handle two kinds instead of
 * three. Overlap and Raycast choose a routine by kind, and the box routines work in the box's own
 * frame where they can. Contact normals point from the second shape towards the first, and a null
 * Contact asks for the yes or no alone.
 */
#include "engine/physics/geometry.h"

#include <cmath>
#include <limits>

#include "engine/core/transform.h"

namespace cf::geom {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Negative sizes and scales become positive, and NaN or infinity becomes 0, so a bad value
// flattens the shape instead of spreading through later arithmetic.
float Mag(float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; }
Vector3 Mag(Vector3 v) { return {Mag(v.x), Mag(v.y), Mag(v.z)}; }
float Dot(Vector3 a, Vector3 b) { return Vector3::Dot(a, b); }

// Dot products undo ToWorld only because the axes are perpendicular and of unit length. The same
// property lets lengths measured in box space stand as world lengths.
Vector3 ToLocal(const Shape& box, Vector3 p) {
  Vector3 d = p - box.center;
  return {Dot(d, box.axes[0]), Dot(d, box.axes[1]), Dot(d, box.axes[2])};
}
Vector3 ToWorld(const Shape& box, Vector3 l) {
  return box.center + box.axes[0] * l.x + box.axes[1] * l.y + box.axes[2] * l.z;
}
Vector3 ClampToBox(Vector3 p, Vector3 e) {
  return {Mathf::Clamp(p.x, -e.x, e.x), Mathf::Clamp(p.y, -e.y, e.y), Mathf::Clamp(p.z, -e.z, e.z)};
}
bool InsideBox(Vector3 p, Vector3 e) { return std::fabs(p.x) <= e.x && std::fabs(p.y) <= e.y && std::fabs(p.z) <= e.z; }

// Clips segment p0p1 to the box [-e, e]; false when it misses.
bool ClipSegment(Vector3 p0, Vector3 p1, Vector3 e, float& t0, float& t1) {
  // Intersects the segment's parameter range with each pair of faces. Along x, going from -3 to 1
  // with half extent 1 gives a = 0.5 and b = 1, so the second half lies between those faces.
  Vector3 d = p1 - p0;
  t0 = 0;
  t1 = 1;
  for (int i = 0; i < 3; ++i) {
    // A segment parallel to these faces is either outside them for its whole length or sets no
    // limit, and dividing by d[i] would blow up.
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(p0[i]) > e[i]) return false;
      continue;
    }
    float a = (-e[i] - p0[i]) / d[i], b = (e[i] - p0[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

struct SegBox {
  float dist = kInf;
  Vector3 onSeg, onBox;  // box-local
  bool crosses = false;
};

// Segment against an axis-aligned box [-e, e], both in the box's frame. When
// the segment misses the box, the closest pair involves a segment end or a box edge.
SegBox SegmentBox(Vector3 p0, Vector3 p1, Vector3 e) {
  SegBox r;
  float t0, t1;
  if (ClipSegment(p0, p1, e, t0, t1)) {
    r.dist = 0;
    // The middle of the clipped part lies inside the box, which RoundedBox needs to measure the
    // room to each face.
    r.onSeg = r.onBox = Vector3::LerpUnclamped(p0, p1, (t0 + t1) * 0.5f);
    r.crosses = true;
    return r;
  }
  float best = kInf;
  auto consider = [&](Vector3 s, Vector3 b) {
    float d2 = (s - b).sqrMagnitude();
    if (d2 < best) {
      best = d2;
      r.onSeg = s;
      r.onBox = b;
    }
  };
  consider(p0, ClampToBox(p0, e));
  consider(p1, ClampToBox(p1, e));
  // Each axis i has four box edges parallel to it, one per sign pair of the other two axes, so the
  // loops visit all twelve.
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3, k = (i + 2) % 3;
    for (float sj : {-1.0f, 1.0f})
      for (float sk : {-1.0f, 1.0f}) {
        Vector3 a, b;
        a[i] = -e[i];
        b[i] = e[i];
        a[j] = b[j] = sj * e[j];
        a[k] = b[k] = sk * e[k];
        Vector3 c1, c2;
        ClosestSegmentSegment(p0, p1, a, b, c1, c2);
        consider(c1, c2);
      }
  }
  r.dist = std::sqrt(best);
  return r;
}

bool RoundedRounded(const Shape& s, const Shape& t, Contact* c) {
  Vector3 c1, c2;
  float d2 = ClosestSegmentSegment(s.a, s.b, t.a, t.b, c1, c2);
  float rs = s.radius + t.radius;
  // The negated comparison makes a NaN distance count as a miss.
  if (!(d2 <= rs * rs)) return false;
  if (c) {
    float d = std::sqrt(d2);
    // When the segments meet there is no direction between them, so up stands in and avoids a
    // division by zero.
    Vector3 n = d > 1e-6f ? (c1 - c2) / d : Vector3::up();
    c->normal = n;
    c->depth = rs - d;
    // Midpoint of the overlap. With both radii 1, t at 0 and s at 1.5 on one axis, the surfaces
    // lie at 1 and 0.5, the depth is 0.5 and the point is 0.75.
    c->point = ((c2 + n * t.radius) + (c1 - n * s.radius)) * 0.5f;
  }
  return true;
}

// s rounded, t a box; the normal points from the box to the rounded shape.
bool RoundedBox(const Shape& s, const Shape& box, Contact* c) {
  SegBox r = SegmentBox(ToLocal(box, s.a), ToLocal(box, s.b), box.half);
  if (!(r.dist <= s.radius)) return false;
  if (c) {
    if (!r.crosses && r.dist > 1e-6f) {
      Vector3 n = (ToWorld(box, r.onSeg) - ToWorld(box, r.onBox)) / r.dist;
      c->normal = n;
      c->depth = s.radius - r.dist;
      // Midway between the box surface and the rounded surface.
      c->point = (ToWorld(box, r.onBox) + ToWorld(box, r.onSeg) - n * s.radius) * 0.5f;
    } else {
      // The segment runs through the box: push out through the nearest face.
      Vector3 m = r.onSeg;
      // With half extents (2, 1, 3) and m = (0.5, -0.8, 0) the rooms are 1.5, 0.2 and 3, so y wins
      // and the normal is the negative y axis. A radius of 0.5 then gives a depth of 0.7.
      int axis = 0;
      float best = kInf;
      for (int i = 0; i < 3; ++i) {
        float room = box.half[i] - std::fabs(m[i]);
        if (room < best) {
          best = room;
          axis = i;
        }
      }
      c->normal = box.axes[axis] * (m[axis] >= 0 ? 1.0f : -1.0f);
      c->depth = best + s.radius;
      c->point = ToWorld(box, m);
    }
  }
  return true;
}

// Separating-axis test over the three face axes of each box and the nine cross products of their
// edges. A gap on one axis proves the boxes apart; otherwise the axis with the least overlap
// supplies normal and depth.
bool BoxBox(const Shape& A, const Shape& B, Contact* c) {
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = Dot(A.axes[i], B.axes[j]);
      AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;  // keeps near-parallel edge axes from lying
    }
  Vector3 tw = B.center - A.center;
  float t[3] = {Dot(tw, A.axes[0]), Dot(tw, A.axes[1]), Dot(tw, A.axes[2])};
  const Vector3& a = A.half;
  const Vector3& b = B.half;

  float bestDepth = kInf;
  Vector3 bestAxis = Vector3::up();  // from A to B
  auto track = [&](float depth, Vector3 axis, float side) {
    // The strict comparison keeps the earlier axis on a tie, so face axes, tested first, win over
    // edge axes.
    if (depth < bestDepth) {
      bestDepth = depth;
      bestAxis = side >= 0 ? axis : -axis;
    }
  };

  for (int i = 0; i < 3; ++i) {
    // ra and rb are the half widths of A and B projected on A's axis. Two boxes of half extent 1,
    // one turned 45 degrees about y, reach 1 and about 1.414 along x; with centres 2 apart the
    // overlap is about 0.414.
    float ra = a[i], rb = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
    float d = std::fabs(t[i]);
    if (!(d <= ra + rb)) return false;
    track(ra + rb - d, A.axes[i], t[i]);
  }
  for (int j = 0; j < 3; ++j) {
    float ra = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j], rb = b[j];
    float proj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    float d = std::fabs(proj);
    if (!(d <= ra + rb)) return false;
    track(ra + rb - d, B.axes[j], proj);
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is perpendicular to A's edge i and B's edge j, so those two extents add nothing
      // and are left out.
      float ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
      float rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
      float proj = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      float d = std::fabs(proj);
      if (!(d <= ra + rb)) return false;
      Vector3 axis = Vector3::Cross(A.axes[i], B.axes[j]);
      float len = axis.magnitude();
      // The cross product is not of unit length, so overlap and axis are both divided by len to
      // compare with the face depths. Nearly parallel edges give no dependable direction and are
      // not tracked.
      if (len > 1e-4f) track((ra + rb - d) / len, axis / len, proj);
    }
  }
  if (c) {
    // bestAxis runs from A to B, while a contact normal runs from the second shape to the first.
    c->normal = -bestAxis;
    c->depth = bestDepth;
    // An estimate halfway between the point of each box nearest the other's centre, not a clipped
    // contact area.
    c->point = (ClosestPoint(A, B.center) + ClosestPoint(B, A.center)) * 0.5f;
  }
  return true;
}

// Entry of a ray into a sphere; false when it misses or starts inside.
bool RaySphere(Vector3 o, Vector3 d, Vector3 center, float r, float& t) {
  Vector3 m = o - center;
  // d must be a unit vector, which drops the leading factor from the quadratic. Starting 5 before
  // the centre with radius 1 gives b = -5, c = 24, disc = 1 and t = 4.
  float b = Dot(m, d), c = Dot(m, m) - r * r;
  if (c <= 0 || b > 0) return false;
  float disc = b * b - c;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

bool RayRounded(Vector3 a, Vector3 b, float r, Vector3 o, Vector3 d, float maxD, float& dist, Vector3& normal) {
  // A start inside has to be refused here: from the middle of a capsule, outside both end spheres,
  // the ray would otherwise report the inner side of a cap.
  if ((o - ClosestPointOnSegment(o, a, b)).sqrMagnitude() <= r * r) return false;
  float best = kInf;
  float t;
  if (RaySphere(o, d, a, r, t) && t < best) {
    best = t;
    normal = ((o + d * t) - a).normalized();
  }
  if (RaySphere(o, d, b, r, t) && t < best) {
    best = t;
    normal = ((o + d * t) - b).normalized();
  }
  Vector3 ab = b - a;
  float len = ab.magnitude();
  if (len > 1e-7f) {
    Vector3 u = ab / len, m = o - a;
    // Removing the parts along the axis turns the side wall into a circle test. A ray parallel to
    // the axis leaves A near 0 and can enter through the caps alone.
    Vector3 mp = m - u * Dot(m, u), dp = d - u * Dot(d, u);
    float A = Dot(dp, dp), B = Dot(mp, dp), C = Dot(mp, mp) - r * r;
    float disc = B * B - A * C;
    if (A > 1e-12f && disc >= 0) {
      t = (-B - std::sqrt(disc)) / A;
      // h is how far along the axis the hit lies. Outside 0..len the ray met the endless cylinder
      // beyond the capsule, and the end spheres decide instead.
      float h = Dot(m + d * t, u);
      if (t >= 0 && h >= 0 && h <= len && t < best) {
        best = t;
        normal = (mp + dp * t).normalized();
        if (normal == Vector3::zero()) normal = -d;
      }
    }
  }
  if (!(best < kInf) || !(best <= maxD)) return false;  // an unlimited ray must still hit something
  dist = best;
  if (normal == Vector3::zero()) normal = -d;
  return true;
}

bool RayBox(const Shape& box, Vector3 o, Vector3 d, float maxD, float& dist, Vector3& normal) {
  Vector3 lo = ToLocal(box, o);
  Vector3 ld{Dot(d, box.axes[0]), Dot(d, box.axes[1]), Dot(d, box.axes[2])};
  const Vector3& e = box.half;
  if (InsideBox(lo, e)) return false;
  float tmin = -kInf, tmax = kInf;
  int axis = -1;
  float side = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ld[i]) < 1e-12f) {
      if (std::fabs(lo[i]) > e[i]) return false;
      continue;
    }
    float t1 = (-e[i] - lo[i]) / ld[i], t2 = (e[i] - lo[i]) / ld[i];
    // s names the face entered: -1 for the negative one, 1 after a swap. From x = 5 heading along
    // -x with half extent 1, the times 6 and 4 swap, so entry is at 4 through the positive face.
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      side = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // No axis means the direction had no usable component, and a negative tmin means the box lies
  // behind the start.
  if (axis < 0 || tmin < 0 || !(tmin <= maxD)) return false;
  dist = tmin;
  normal = box.axes[axis] * side;
  return true;
}

}  // namespace

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
  Vector3 ab = b - a;
  float l2 = ab.sqrMagnitude();
  // Spheres store both ends at the same point, so this case is routine and keeps the division
  // below from being by zero.
  if (l2 <= 1e-12f) return a;
  return a + ab * Mathf::Clamp01(Dot(p - a, ab) / l2);
}

float ClosestSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2) {
  const float eps = 1e-12f;
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
  float s = 0, t = 0;
  if (a <= eps && e <= eps) {
    // both points
  } else if (a <= eps) {
    t = Mathf::Clamp01(f / e);
  } else {
    float c = Dot(d1, r);
    if (e <= eps) {
      s = Mathf::Clamp01(-c / a);
    } else {
      float b = Dot(d1, d2);
      float denom = a * e - b * b;
      // For nearly parallel segments many pairs are equally close and denom is close to 0, so s
      // starts at 0 and t is derived from it.
      s = denom > 1e-7f * a * e ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
      t = (b * s + f) / e;
      // Once t is clamped to an end, s no longer matches it and is solved again for that end. The
      // result is the squared distance, which callers compare with squared radii or take the root
      // of.
      if (t < 0) {
        t = 0;
        s = Mathf::Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Mathf::Clamp01((b - c) / a);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
  return (c1 - c2).sqrMagnitude();
}

Shape MakeSphere(Vector3 center, float radius) {
  Shape s;
  s.kind = Shape::Kind::Rounded;
  s.a = s.b = center;
  s.radius = Mag(radius);
  return s;
}

Shape MakeShape(const ShapeParams& p, const Transform& tr) {
  Shape s;
  Vector3 scale = Mag(tr.lossyScale());
  Vector3 center = tr.TransformPoint(p.center);
  Quaternion rot = tr.rotation();
  switch (p.kind) {
    case ShapeParams::Kind::Sphere:
      // The largest scale is used so the result stays a sphere: radius 0.5 with scale (1, 2, 3)
      // gives 1.5.
      s = MakeSphere(center, Mag(p.radius) * std::max({scale.x, scale.y, scale.z}));
      break;
    case ShapeParams::Kind::Capsule: {
      int dir = p.direction >= 0 && p.direction <= 2 ? p.direction : 1;
      int o1 = (dir + 1) % 3, o2 = (dir + 2) % 3;
      Vector3 local;
      local[dir] = 1;
      Vector3 axis = rot * local;
      // The cross axes scale the radius and the long axis scales the height. Radius 0.5, height 2,
      // direction 1 and scale (1, 3, 2) give r = 1 and half = 2, so the full length is 6.
      float r = Mag(p.radius) * std::max(scale[o1], scale[o2]);
      float half = std::max(0.0f, Mag(p.height) * scale[dir] * 0.5f - r);
      s.kind = Shape::Kind::Rounded;
      s.a = center - axis * half;
      s.b = center + axis * half;
      s.radius = r;
      break;
    }
    case ShapeParams::Kind::Box:
      s.kind = Shape::Kind::Box;
      s.center = center;
      s.axes[0] = rot * Vector3::right();
      s.axes[1] = rot * Vector3::up();
      s.axes[2] = rot * Vector3::forward();
      s.half = Vector3::Scale(Mag(p.size), scale) * 0.5f;
      break;
  }
  return s;
}

Bounds ShapeBounds(const Shape& s) {
  if (s.kind == Shape::Kind::Rounded) {
    Vector3 r{s.radius, s.radius, s.radius};
    return Bounds::FromMinMax(Vector3::Min(s.a, s.b) - r, Vector3::Max(s.a, s.b) + r);
  }
  // Each world extent adds the half sizes weighted by the absolute axis components. Half extents
  // of 1 turned 45 degrees about y give about 1.414 in x and z, and 1 in y.
  Vector3 ext;
  for (int i = 0; i < 3; ++i)
    ext[i] =
        std::fabs(s.axes[0][i]) * s.half.x + std::fabs(s.axes[1][i]) * s.half.y + std::fabs(s.axes[2][i]) * s.half.z;
  return {s.center, ext};
}

bool Overlap(const Shape& s, const Shape& t, Contact* c) {
  using K = Shape::Kind;
  if (s.kind == K::Rounded && t.kind == K::Rounded) return RoundedRounded(s, t, c);
  if (s.kind == K::Rounded) return RoundedBox(s, t, c);
  if (t.kind == K::Rounded) {
    if (!RoundedBox(t, s, c)) return false;
    // The shapes were passed in swapped order, so the normal is flipped to point from t to s
    // again.
    if (c) c->normal = -c->normal;
    return true;
  }
  return BoxBox(s, t, c);
}

Vector3 ClosestPoint(const Shape& s, Vector3 p) {
  if (s.kind == Shape::Kind::Box) return ToWorld(s, ClampToBox(ToLocal(s, p), s.half));
  Vector3 q = ClosestPointOnSegment(p, s.a, s.b);
  Vector3 d = p - q;
  float l = d.magnitude();
  // A point inside is its own closest point, which makes Distance 0 there; returning early also
  // avoids dividing by a zero l.
  if (l <= s.radius) return p;
  return q + d * (s.radius / l);
}

float Distance(const Shape& s, Vector3 p) { return (p - ClosestPoint(s, p)).magnitude(); }

bool Contains(const Shape& s, Vector3 p) {
  if (s.kind == Shape::Kind::Box) return InsideBox(ToLocal(s, p), s.half);
  return (p - ClosestPointOnSegment(p, s.a, s.b)).sqrMagnitude() <= s.radius * s.radius;
}

// d must be of unit length. A start inside the shape is a miss for either kind, and normal may
// have been written even when the result is false.
bool Raycast(const Shape& s, Vector3 o, Vector3 d, float maxD, float& dist, Vector3& normal) {
  if (s.kind == Shape::Kind::Box) return RayBox(s, o, d, maxD, dist, normal);
  return RayRounded(s.a, s.b, s.radius, o, d, maxD, dist, normal);
}

bool SphereCast(const Shape& s, Vector3 o, float r, Vector3 d, float maxD, float& dist, Vector3& normal,
                Vector3& point) {
  r = Mag(r);
  if (s.kind == Shape::Kind::Rounded) {
    // A swept sphere against a rounded shape is a ray against the shape grown by r.
    if (!RayRounded(s.a, s.b, s.radius + r, o, d, maxD, dist, normal)) return false;
    // dist is where the sphere's centre stops; going back r along the normal reaches the surface
    // of the original shape.
    point = o + d * dist - normal * r;
    return true;
  }
  // Against a box: step along the ray by the free distance, which never
  // overshoots a convex shape; the gap can only shrink until the closest approach.
  float t = 0;
  float gap = Distance(s, o) - r;
  // A sphere that already touches the box at the start is not reported as a hit.
  if (gap <= 0) return false;
  // A sweep that has not come within 1e-4 of the box after 64 steps counts as a miss. Head on, one
  // step is about enough: centre 5 from a face with r = 0.5 advances 4.5.
  for (int i = 0; i < 64; ++i) {
    t += gap;
    if (!(t <= maxD)) return false;
    float next = Distance(s, o + d * t) - r;
    if (next <= 1e-4f) {
      Vector3 c = o + d * t;
      point = ClosestPoint(s, c);
      normal = (c - point).normalized();
      if (normal == Vector3::zero()) normal = -d;
      dist = t;
      return true;
    }
    if (next >= gap) return false;  // moving away: past the closest approach
    gap = next;
  }
  return false;
}

}  // namespace cf::geom
