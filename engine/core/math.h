/*
 * Provides small value types for positions, rotations, colours, boxes and transforms, built on the
 * scalar helpers in Mathf. Functions that take or return angles use degrees and convert to radians
 * just before the trigonometry. Quaternions are expected to be unit length when they rotate a
 * vector, and Matrix4x4 bakes position, rotation and scale into one array. Normalizing near-zero
 * input yields a fixed value, zero for vectors and identity for quaternions, instead of dividing
 * by almost nothing.
 */
#pragma once
// Vectors, quaternions and colours for a left-handed, y-up world:
// forward is +z, right is +x, up is +y; Euler angles apply z, then x, then y.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cf {

// A float's bits and back, for exact comparisons, keys and storage (memcpy:
// the web build's standard library has no std::bit_cast).
inline std::uint32_t FloatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float BitsFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
// Equal to the bit (a NaN equals itself, -0 differs from 0): "did this stand
// still" checks for vectors and rotations.
template <typename T>
bool SameBits(const T& a, const T& b) {
  // Compares the object's whole storage, so T must have no padding bytes; structs made purely of
  // floats, like Vector3 and Quaternion, meet this.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1e-6f;
inline constexpr float Infinity = INFINITY;

// A NaN passes through unchanged, because both comparisons are false.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends return 0 instead of dividing by zero. Descending ranges work too: a = 10, b = 0, v =
// 7.5 gives 0.25.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// Zero counts as positive, so the result is 1 or -1 and not 0.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.001 at 1000, and has a floor near 1e-6 so
  // that values around zero can still match.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
// Lands exactly on target once it is within maxDelta, so repeated steps neither overshoot nor
// oscillate. A negative maxDelta moves away from target.
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + Sign(target - cur) * maxDelta;
}
// Wraps t into [0, length).
inline float Repeat(float t, float length) {
  // floor rounds downwards, so negative input wraps up as well: t = -90 with length 360 gives -90
  // + 360 = 270. The length must be positive.
  float r = t - std::floor(t / length) * length;
  // For a tiny negative t the sum can round to length itself, which lies outside the half-open
  // range.
  return r >= length ? 0.0f : r;
}
// Rises from 0 to length and falls back over a period of twice the length: t = 3 with length 2
// gives 2 - |3 - 2| = 1.
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  // From 10 to 350 the wrapped difference is 340, which the next line turns into -20; from 350 to
  // 10 it is 20 and stays.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// Turns the shorter way and does not wrap the result: from 350 towards 10 with a step of 15 it
// returns 365. Once the remaining difference is below maxDelta it returns target as given.
inline float MoveTowardsAngle(float cur, float target, float maxDelta) {
  float d = DeltaAngle(cur, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(cur, cur + d, maxDelta);
}
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Compares by value with no tolerance: -0 equals 0 and a NaN differs from itself, the reverse of
  // SameBits.
  constexpr bool operator==(const Vector2&) const = default;
  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Vectors of length 1e-5 or less become zero, so the result is not guaranteed to be unit length.
  Vector2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector2{};
  }
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  // Keeps the direction and shortens the vector only when it is too long: (6, 8) with maxLen 5
  // becomes (3, 4).
  static Vector2 ClampMagnitude(Vector2 v, float maxLen) {
    float m = v.magnitude();
    return m > maxLen && m > 0 ? v * (maxLen / m) : v;
  }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Deliberately not explicit, so a Vector2 can be passed where a Vector3 is expected and lands on
  // the plane z = 0.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  Vector3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  constexpr bool operator==(const Vector3&) const = default;
  // There is no range check: an index other than 0 or 1 selects z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr Vector2 xy() const { return {x, y}; }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, as swapping the arguments flips the sign. Here up x forward gives right, which
  // LookRotation depends on. Parallel inputs give zero.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  // Skips the square root, so compare the result with a squared radius.
  static float SqrDistance(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float m = d.magnitude();
    // The test for zero keeps the division below valid even when maxDelta is negative.
    if (m <= maxDelta || m == 0.0f) return target;
    return cur + d / m * maxDelta;
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLen) {
    float m = v.magnitude();
    return m > maxLen && m > 0 ? v * (maxLen / m) : v;
  }
  // Removes the part of v along n. Dividing by the squared length means n need not be normalized:
  // v = (1, 1, 0) and n = (0, 2, 0) give (1, 0, 0). A near-zero n leaves v as it is.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 n) {
    float sq = n.sqrMagnitude();
    return sq < 1e-12f ? v : v - n * (Dot(v, n) / sq);
  }
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
  // Angle in degrees between two vectors, in [0, 180].
  static float Angle(Vector3 a, Vector3 b) {
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// A rotation stored as axis * sin(half angle) in x, y, z and cos(half angle) in w. The default is
// no rotation, and q and -q stand for the same one.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  constexpr bool operator==(const Quaternion&) const = default;

  // In a * b the right-hand rotation applies first, so the order of factors matters.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Holds for unit quaternions only; nothing is normalized here, so a drifted length would distort
  // the vector.
  Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(u x v) + 2u x (u x v)
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  Quaternion normalized() const {
    float m = std::sqrt(Dot(*this, *this));
    return m < 1e-12f ? identity() : Quaternion{x / m, y / m, z / m, w / m};
  }
  // Dividing by the squared length makes this correct for quaternions that are not unit length
  // too.
  static Quaternion Inverse(const Quaternion& q) {
    float n = Dot(q, q);
    if (n < 1e-12f) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
  }
  // The axis need not be normalized but must be longer than 1e-5, or it collapses to zero. 90
  // degrees about up gives (0, 0.7071, 0, 0.7071).
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = axis.normalized();
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation by z, then x, then y (degrees).
  static Quaternion Euler(float ex, float ey, float ez) {
    return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static float Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as equal, so the angle stays within [0, 180]; the cap
    // keeps acos in its domain.
    float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
    // Differences under roughly 0.16 degrees read as exactly 0, which RotateTowards uses as its
    // sign of arrival.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
  }
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Turns the step into a fraction of the whole arc: 30 degrees out of 90 gives t = 1/3. The cap
    // at 1 prevents overshooting.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
  }
};

// Channels are nominally 0 to 1 but no operation clamps them, so sums and products can leave that
// range. The default is opaque white.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  constexpr bool operator==(const Color&) const = default;
  // Scales alpha along with the colour channels.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, ignoring higher bits:
  // 0xFF8000 gives about (1, 0.502, 0).
  static Color FromHex(uint32_t rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
  }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // The left and lower limits are inside and the far ones are not, so adjacent rectangles do not
  // both claim a point on their shared edge. A zero or negative size contains nothing.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
};

// Axis-aligned box.
struct Bounds {
  // extents is half the size, measured from the centre. The default box is a single point at the
  // origin.
  Vector3 center, extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
  bool Contains(Vector3 p) const {
    Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  bool Intersects(const Bounds& o) const {
    Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    // Boxes overlap only if their ranges overlap on all three axes; touching faces count.
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  // Grows the box just enough to include p. A default box already holds the origin, so start from
  // FromMinMax(p, p) to enclose a set of points alone.
  void Encapsulate(Vector3 p) {
    Vector3 mn = Vector3::Min(min(), p), mx = Vector3::Max(max(), p);
    *this = FromMinMax(mn, mx);
  }
};

// Column-major 4x4 matrix, for transforms and the renderer.
struct Matrix4x4 {
  // Starts as the identity. Each run of four values is a column, so translation sits in elements
  // 12 to 14: at(0, 3) is m[12].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 LookAtView(Vector3 eye, Quaternion rotation);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 inverse() const;
};

}  // namespace cf
