/*
 * Implements the longer quaternion and matrix operations. Rotations are built from directions or
 * blended as unit quaternions, and come back out as degrees through Wrap360. Matrices multiply
 * column vectors, so in a product the right-hand factor acts first, which TRS and LookAtView rely
 * on. Nothing keeps state between calls, and a zero forward direction or a singular matrix gives
 * the identity.
 */
#include "engine/core/math.h"

namespace cf {

namespace {
// Brings a finite angle into range: -90 becomes 270. The snapping also stops a tiny negative angle
// such as -0.00005 from reading as almost a full turn.
float Wrap360(float deg) {
  float r = Mathf::Repeat(deg, 360.0f);
  // Snap values that round to 360 back to 0 so the range stays [0, 360).
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  if (std::fabs(r) < 1e-4f) r = 0.0f;
  return r;
}
}  // namespace

// Reads the angles off the matrix that Euler would produce, where m12 is -sin(x). A pitch of 30
// gives m12 = -0.5 and asin(0.5) = 30; a pitch of -30 comes out as 330.
Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  // Rotation matrix elements of R = Ry * Rx * Rz.
  float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex, ey, ez;
  // The atan2 arguments below carry a factor cos(x), which vanishes near the poles, so within
  // about 0.26 degrees of vertical the other branch takes over.
  if (std::fabs(sx) < 0.99999f) {
    float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    ex = std::asin(sx);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: fold the roll into the yaw.
    float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    ex = sx > 0 ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

// Builds a perpendicular basis with forward as +z and up as a hint for +y, then converts it to a
// quaternion. Up need not be perpendicular to forward, because u is recomputed from f and r.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() < 1e-10f) return identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-10f) {
    // Forward parallel to up: pick any right axis.
    r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::forward(), f);
  }
  r = r.normalized();
  Vector3 u = Vector3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // The branch is chosen so that s, four times the component stored as 0.25 * s, stays well away
  // from zero in the divisions. Facing (0, 0, -1) gives a trace of -1, m11 = 1 and s = 4, hence y
  // = 1: a half turn about up.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

// The cross product has length sin(angle) and w starts as 1 + cos(angle), so normalizing gives the
// half-angle form without trigonometry. For a right angle both are 1 and become 0.7071.
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d > 1.0f - 1e-6f) return identity();
  // Opposite directions make both the cross product and 1 + d vanish, so any axis perpendicular to
  // a serves for the half turn; the second cross covers a lying along x.
  if (d < -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

// Moves along the arc at constant angular speed. A t outside [0, 1] extrapolates past the ends;
// Slerp clamps it before calling here.
Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
  Quaternion b = b0;
  float cosom = Dot(a, b);
  // q and -q are the same rotation, so flipping b picks the shorter way round.
  if (cosom < 0.0f) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float k0, k1;
  // Near-equal inputs make sin(omega) approach zero, so linear weights replace the division.
  if (cosom > 0.9995f) {
    k0 = 1.0f - t;
    k1 = t;
  } else {
    float omega = std::acos(cosom);
    float so = std::sin(omega);
    k0 = std::sin((1.0f - t) * omega) / so;
    k1 = std::sin(t * omega) / so;
  }
  return Quaternion{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1}.normalized();
}

// Mixes components linearly on the shorter side and renormalizes, so the angular speed varies
// along the way, unlike in SlerpUnclamped.
Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b0, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = Dot(a, b0) < 0 ? Quaternion{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

// Scales first, then rotates, then translates: the first three columns are the scaled axes after
// rotation.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 out;
  Vector3 cx = r * Vector3{s.x, 0, 0};
  Vector3 cy = r * Vector3{0, s.y, 0};
  Vector3 cz = r * Vector3{0, 0, s.z};
  out.m[0] = cx.x;
  out.m[1] = cx.y;
  out.m[2] = cx.z;
  out.m[3] = 0;
  out.m[4] = cy.x;
  out.m[5] = cy.y;
  out.m[6] = cy.z;
  out.m[7] = 0;
  out.m[8] = cz.x;
  out.m[9] = cz.y;
  out.m[10] = cz.z;
  out.m[11] = 0;
  out.m[12] = t.x;
  out.m[13] = t.y;
  out.m[14] = t.z;
  out.m[15] = 1;
  return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

// Treats p as having w = 1, so translation applies. The divide is for projection matrices; a w of
// 0 returns the undivided result.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  if (w != 0.0f && w != 1.0f) return {x / w, y / w, z / w};
  return {x, y, z};
}

// For directions and offsets: translation is left out and nothing is divided by w.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
  Matrix4x4 r;
  for (float& v : r.m) v = 0;
  float t = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
  // Left-handed view space (camera looks along +z) into GL clip space.
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // These two terms send z = n to -1 and z = f to 1 after the divide by w, so n and f must differ.
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2.0f * f * n / (f - n);
  r.at(3, 2) = 1.0f;
  return r;
}

// Maps the box linearly onto [-1, 1] per axis: with l = 0 and rt = 800, x = 0 gives -1 and x = 800
// gives 1. The two limits of a pair must differ.
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r;
  r.at(0, 0) = 2.0f / (rt - l);
  r.at(1, 1) = 2.0f / (t - b);
  r.at(2, 2) = 2.0f / (f - n);
  r.at(0, 3) = -(rt + l) / (rt - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

// Inverts the camera's pose: moving the eye to the origin has to happen first, so it stands on the
// right of the product.
Matrix4x4 Matrix4x4::LookAtView(Vector3 eye, Quaternion rotation) {
  Quaternion inv = Quaternion::Inverse(rotation);
  Matrix4x4 rot = TRS(Vector3::zero(), inv, Vector3::one());
  Matrix4x4 tr = TRS(-eye, Quaternion::identity(), Vector3::one());
  return rot * tr;
}

Matrix4x4 Matrix4x4::inverse() const {
  // General 4x4 inverse by cofactors.
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r;
  // A determinant this near zero counts as singular, and the caller receives the identity with no
  // other signal.
  if (std::fabs(det) < 1e-20f) return r;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
  return r;
}

}  // namespace cf
