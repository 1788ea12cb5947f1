/*
 * Converts points between world, viewport and screen space and builds the matrices behind that.
 * World points go through the view and projection matrices to viewport coordinates, then through
 * pixelRect() to pixels; the way back undoes the projection entries and applies the transform's
 * pose. Most calls rebuild the matrices, while WorldToScreenPoints keeps its last set in mutable
 * members until something it was made from changes.
 */
#include "engine/render/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"

namespace cf {

Camera* Camera::main() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  auto* m = w->FindModule<RenderModule>();
  return m ? m->mainCamera() : nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  World* w = World::CurrentOrNull();
  auto* m = w ? w->FindModule<RenderModule>() : nullptr;
  return m ? m->cameras() : std::vector<Camera*>{};
}

// Both corners are clamped, not the size, so a part hanging off the screen is cut: x = -0.5 with
// width 1 leaves 0 to 0.5. The one-pixel minimum keeps aspect() and ScreenToViewportPoint from
// dividing by zero.
Rect Camera::pixelRect() const {
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
  float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
  return {x0 * sw, y0 * sh, std::max((x1 - x0) * sw, 1.0f), std::max((y1 - y0) * sh, 1.0f)};
}

// Rounded for callers that need whole pixels: half of a 1001 pixel screen is 500.5 and gives 501.
// aspect() works from the unrounded sizes.
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.width / r.height;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Transform* t = transform();
  return Matrix4x4::LookAtView(t->position(), t->rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    // A size of 5 at aspect 2 shows 20 by 10 world units.
    float h = orthographicSize, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

namespace {
Vector3 ViewportOf(const Matrix4x4& view, const Matrix4x4& p, bool orthographic, Vector3 world) {
  Vector3 v = view.MultiplyPoint(world);  // camera space, +z in front
  float cx = p.at(0, 0) * v.x + p.at(0, 2) * v.z + p.at(0, 3);
  float cy = p.at(1, 1) * v.y + p.at(1, 2) * v.z + p.at(1, 3);
  float w = orthographic ? 1.0f : v.z;
  // Points behind the camera mirror through it, as common engines do.
  if (std::fabs(w) < 1e-7f) w = 1e-7f;
  // Maps -1..1 to 0..1 but passes the camera-space depth on unprojected, which is what lets
  // ViewportToWorldPoint reverse the result.
  return {(cx / w) * 0.5f + 0.5f, (cy / w) * 0.5f + 0.5f, v.z};
}
}  // namespace

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  return ViewportOf(worldToCameraMatrix(), projectionMatrix(), orthographic, world);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  // Camera-space point at depth vp.z through the viewport point.
  Matrix4x4 p = projectionMatrix();
  float nx = vp.x * 2.0f - 1.0f, ny = vp.y * 2.0f - 1.0f;
  Vector3 c;
  if (orthographic) {
    c = {(nx - p.at(0, 3)) / p.at(0, 0), (ny - p.at(1, 3)) / p.at(1, 1), vp.z};
  } else {
    // Undoes the divide by depth in ViewportOf, so at vp.z = 0 every viewport point lands on the
    // camera's own position.
    c = {nx * vp.z / p.at(0, 0), ny * vp.z / p.at(1, 1), vp.z};
  }
  Transform* t = transform();
  return t->position() + t->rotation() * c;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  Rect r = pixelRect();
  return {(s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

// Does the work of WorldToScreenPoint for each point with kept matrices. Whatever the view, the
// projection or pixelRect() reads must also be in Posed, or a change to it would leave stale
// matrices in use.
void Camera::WorldToScreenPoints(const Vector3* world, Vector3* screen, int count, Rect* pixels) const {
  // The transform's stamp and the hierarchy version tell a camera that did not move.
  const Posed now{gameObject()->world().hierarchyVersion(),
                  transform()->changeStamp(),
                  Screen::width(),
                  Screen::height(),
                  fieldOfView,
                  nearClipPlane,
                  farClipPlane,
                  orthographicSize,
                  rect.x,
                  rect.y,
                  rect.width,
                  rect.height,
                  orthographic};
  if (!posedKnown_ || !(now == posed_)) {
    posedView_ = worldToCameraMatrix();
    posedProjection_ = projectionMatrix();
    posedPixels_ = pixelRect();  // ViewportToScreenPoint's, read once
    posed_ = now;
    posedKnown_ = true;
  }
  const Matrix4x4 &view = posedView_, &p = posedProjection_;
  const Rect r = posedPixels_;
  // Written even when count is 0.
  if (pixels) *pixels = r;
  for (int i = 0; i < count; ++i) {
    const Vector3 v = ViewportOf(view, p, orthographic, world[i]);
    screen[i] = {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
  }
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

// The z passed in is ignored. Orthographic rays all run parallel to the camera's forward; in
// perspective the direction comes from two points on the same line of sight, one unit of depth
// apart.
Ray Camera::ViewportPointToRay(Vector3 vp) const {
  Vector3 a = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
  if (orthographic) return Ray(a, transform()->forward());
  Vector3 b = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane + 1.0f});
  return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::OnEnable() { gameObject()->world().Module<RenderModule>().Add(this); }
void Camera::OnDisable() {
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

}  // namespace cf
