/*
 * Holds the behaviour shared by things drawn on a canvas: the tint and its fades, the pointer hit
 * test and the helpers that emit quads in screen space. CrossFadeColor records a fade and
 * registers it with the world's event system, and AdvanceFade then moves tint_ until the target is
 * reached. renderColor combines that tint with the graphic's own colour and the group alpha for
 * PopulateMesh. Raycast first asks OutsideHitBounds, which keeps a screen box in hit_, and maps
 * the point into local space only when the box can't rule it out.
 */
#include <algorithm>
#include <cmath>
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace cf {

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>(true) : nullptr; }

void Graphic::Awake() { RectTransform::Of(gameObject()); }

// Ends a running fade as well, otherwise the next AdvanceFade would overwrite the colour set here.
void Graphic::SetTintColor(Color c) {
  tint_ = c;
  fading_ = false;
}

// Channels that are switched off take their target from the current tint, so the fade leaves them
// as they are. A call during a fade starts again from the tint reached so far, which avoids a
// jump.
void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  if (!useRGB && !useAlpha) return;
  Color to = target;
  if (!useRGB) to = Color(tint_.r, tint_.g, tint_.b, target.a);
  if (!useAlpha) to.a = tint_.a;
  if (duration <= 0 || !gameObject()) {
    SetTintColor(to);
    return;
  }
  fadeFrom_ = tint_;
  fadeTo_ = to;
  fadeElapsed_ = 0;
  fadeDuration_ = duration;
  fadeUnscaled_ = ignoreTimeScale;
  // A running fade is already registered, so a restart only replaces its values.
  if (!fading_) {
    fading_ = true;
    EventSystem::Of(gameObject()->world()).RegisterFade(this);
  }
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor(Color(1, 1, 1, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::AdvanceFade(float scaledDt, float unscaledDt) {
  if (!fading_) return;
  fadeElapsed_ += fadeUnscaled_ ? unscaledDt : scaledDt;
  // With a duration of 0.2 and 0.05 elapsed, t is 0.25. From 1 on, the target itself is assigned,
  // so no rounding error stays in the tint.
  float t = fadeDuration_ > 0 ? fadeElapsed_ / fadeDuration_ : 1.0f;
  if (t >= 1.0f) {
    tint_ = fadeTo_;
    fading_ = false;
  } else {
    tint_ = Color::Lerp(fadeFrom_, fadeTo_, t);
  }
}

float Graphic::inheritedAlpha() const { return CanvasGroup::InheritedAlpha(gameObject()); }

Color Graphic::renderColor() const {
  Color c = color * tint_;
  c.a *= inheritedAlpha();
  return c;
}

bool Graphic::Raycast(Vector2 p) const {
  // Every held finger tests every graphic each frame: the rectangle kept beside the transform saves a search.
  RectTransform* rt = RectTransform::Beside(transform());
  if (!rt) rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return false;
  const Rect r = rt->rect();
  if (OutsideHitBounds(p, r)) return false;
  // Scaled flat, it covers no pixel (a button at scale 0 is hidden).
  Vector3 s = transform()->lossyScale();
  if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
  // A screen point has no depth, so it borrows the graphic's own z before being mapped. Points
  // exactly on an edge count as hits.
  Vector3 l = transform()->InverseTransformPoint({p.x, p.y, transform()->position().z});
  return l.x >= r.x && l.x <= r.xMax() && l.y >= r.y && l.y <= r.yMax();
}

// The screen box of the rectangle's corners, widened well past rounding, lets
// most misses go without mapping the point into the graphic's space. It is
// kept while the transforms above, the hierarchy and the rectangle stand
// still, and only made for graphics turned in the screen's plane alone (a tilt
// would make the hit area other than the corners' box).
bool Graphic::OutsideHitBounds(Vector2 p, Rect r) const {
  const Transform* t = transform();
  const std::uint32_t stamp = t->changeStamp();
  const std::uint64_t version = gameObject()->world().hierarchyVersion();
  const bool same = hit_.known && stamp == hit_.stamp && version == hit_.version && r.x == hit_.rect.x &&
                    r.y == hit_.rect.y && r.width == hit_.rect.width && r.height == hit_.rect.height;
  // The reset also clears usable, so a graphic that gets no box below makes this method return
  // false and leaves the decision to the exact test in Raycast.
  if (!same) {
    hit_ = HitBounds{};
    hit_.known = true;
    hit_.stamp = stamp;
    hit_.version = version;
    hit_.rect = r;
    bool flat = true;
    for (const Transform* a = t; a && flat; a = a->parent()) {
      const Quaternion q = a->localRotation();
      flat = q.x == 0 && q.y == 0;
    }
    if (flat) {
      const Vector3 corners[4] = {t->TransformPoint({r.x, r.y, 0}), t->TransformPoint({r.xMax(), r.y, 0}),
                                  t->TransformPoint({r.x, r.yMax(), 0}), t->TransformPoint({r.xMax(), r.yMax(), 0})};
      float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
      for (const Vector3& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
      }
      // The margin grows with the coordinates as float error does: corners reaching 300 pixels get
      // 1.3, those reaching 2000 get 3.
      const float margin = 1.0f + 1e-3f * std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
      hit_.box = Rect{x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin};
      hit_.usable = std::isfinite(hit_.box.x) && std::isfinite(hit_.box.y) && std::isfinite(hit_.box.width) &&
                    std::isfinite(hit_.box.height);
    }
  }
  return hit_.usable && (p.x < hit_.box.x || p.x > hit_.box.xMax() || p.y < hit_.box.y || p.y > hit_.box.yMax());
}

Vector2 Graphic::ToScreen(Vector2 local) const {
  Vector3 w = transform()->TransformPoint({local.x, local.y, 0});
  return {w.x, w.y};
}

void Graphic::AddQuad(UIMesh& mesh, Rect r, Rect uv, Color c) const {
  // Empty quads are dropped here, so callers such as the sliced image can pass zero-width borders
  // without checking.
  if (r.width == 0 || r.height == 0) return;
  auto a = mesh.AddVertex(ToScreen({r.x, r.y}), {uv.x, uv.y}, c);
  auto b = mesh.AddVertex(ToScreen({r.x, r.yMax()}), {uv.x, uv.yMax()}, c);
  auto d = mesh.AddVertex(ToScreen({r.xMax(), r.yMax()}), {uv.xMax(), uv.yMax()}, c);
  auto e = mesh.AddVertex(ToScreen({r.xMax(), r.y}), {uv.xMax(), uv.y}, c);
  mesh.AddTriangle(a, b, d);
  mesh.AddTriangle(d, e, a);
}

void Graphic::PopulateMesh(UIMesh& mesh) const {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  AddQuad(mesh, rt->rect(), Rect{0, 0, 1, 1}, renderColor());
}

}  // namespace cf
