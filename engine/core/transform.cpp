/*
 * Stores position, rotation and scale relative to the parent and works out world values by walking
 * up the parents. The Keep methods store such results and mark the path to the root; Forget uses
 * those marks to skip branches that hold nothing. World setters convert to local values and go
 * through the local setters, which end in Touch. Sibling order lives in the parent's children_, or
 * for a root in its scene's roots_, and SetParent moves a transform between these lists.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace cf {

void Transform::SetLocalPosition(Vector3 p) {
  localPos_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRot_ = q.normalized();
  Touch();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  for (const Transform* t = this; t; t = t->parent_)
    p = t->localRot_ * Vector3::Scale(t->localScale_, p) + t->localPos_;
  return p;
}

// Undoes TransformPoint from the root down: the parents first, then the own offset, rotation and
// scale. With local x 1, scale 2 and no rotation, 5 becomes (5 - 1) / 2 = 2. An axis scaled to 0
// cannot be undone and gives 0.
Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  if (parent_) p = parent_->InverseTransformPoint(p);
  Vector3 l = Quaternion::Inverse(localRot_) * (p - localPos_);
  auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {div(l.x, localScale_.x), div(l.y, localScale_.y), div(l.z, localScale_.z)};
}

void Transform::Keep(std::uint8_t what) const {
  kept_ |= what;
  // Stops at the first ancestor already marked, because those above it are marked too. Forget
  // relies on this: a transform with something kept must not have noneKept_ true on itself or an
  // ancestor.
  for (const Transform* t = this; t && t->noneKept_; t = t->parent_) t->noneKept_ = false;
}

void Transform::Forget() {
  if (noneKept_) return;
  kept_ = 0;
  noneKept_ = true;
  for (Transform* c : children_) c->Forget();
}

// Call only with a parent, since parent_ is used unchecked. The own rotation and scale play no
// part in the own position.
Vector3 Transform::KeepPosition() const {
  worldPos_ = parent_->TransformPoint(localPos_);
  Keep(kPosition);
  return worldPos_;
}

Quaternion Transform::KeepRotation() const {
  Quaternion q = localRot_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRot_ * q;
  worldRot_ = q;
  Keep(kRotation);
  return q;
}

Vector3 Transform::KeepScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
  worldScale_ = s;
  Keep(kScale);
  return s;
}

std::uint32_t Transform::WalkedChangeStamp() const {
  std::uint32_t s = 0;
  for (const Transform* t = this; t; t = t->parent_) s += t->stamp_;
  return s;
}

// A sum wraps the same way in any order, so the parent's kept sum serves.
std::uint32_t Transform::KeepStamp() const {
  chainStamp_ = stamp_ + parent_->changeStamp();
  Keep(kStamp);
  return chainStamp_;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(LocalPositionFor(p)); }

void Transform::SetRotation(Quaternion q) { SetLocalRotation(LocalRotationFor(q)); }

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 d = worldPoint - position();
  // Closer than a millionth of a unit there is no usable direction, so the rotation stays as it
  // is.
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vector3 eulers, bool worldSpace) {
  Quaternion r = Quaternion::Euler(eulers);
  // Multiplying on the left turns about the world axes, on the right about the transform's own
  // axes.
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRot_ * r);
}

// Turns the offset from point, then the own rotation by the same amount. From x = 3 around x = 1,
// 180 degrees about the y axis turn the offset 2 into -2, so x ends at -1.
void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPos_, localRot_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  std::vector<Transform*> roots;
  if (parent_) {
    list = &parent_->children_;
  } else if (Scene* s = gameObject()->scene()) {
    for (GameObject* g : s->GetRootGameObjects()) roots.push_back(g->transform());
    list = &roots;
  }
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  gameObject()->world().TouchHierarchy();
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // Clamped after the removal, so the size is the last valid place: among 3 siblings, index 5
    // becomes 2.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
  } else if (Scene* s = gameObject()->scene()) {
    auto& v = s->roots_;
    GameObject* g = gameObject();
    auto it = std::find(v.begin(), v.end(), g);
    if (it == v.end()) return;
    v.erase(it);
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, g);
  }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Each part matches direct children only, and the first match is final: if two children are named
// a and only the second has a child b, the path a/b finds nothing. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) {
    Debug::LogError("SetParent: cannot parent an object under itself or its own child");
    return;
  }
  GameObject* go = gameObject();
  // World values must be read before parent_ changes, as they come from the old chain.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();

  // Leave the old place.
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
  } else if (Scene* s = go->scene_) {
    auto& v = s->roots_;
    auto it = std::find(v.begin(), v.end(), go);
    if (it != v.end()) v.erase(it);
  }
  parent_ = newParent;
  Scene* targetScene = newParent ? newParent->gameObject()->scene_ : go->scene_;
  if (newParent) {
    newParent->children_.push_back(this);
  } else if (targetScene) {
    targetScene->roots_.push_back(go);
  }
  // The subtree now belongs to the parent's scene.
  if (targetScene != go->scene_) {
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->gameObject()->scene_ = targetScene;
      for (Transform* c : t->children_) stack.push_back(c);
    }
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // Local scale is world scale over parent scale, so 6 under 2 gives 3; where the parent's axis
    // is 0, the world value is taken as it is.
    auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
    SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  stamp_ += 0x10000;
  // Values kept below came through the old parent, and leftover marks under an unmarked new parent
  // would make a later Forget stop short.
  Forget();
  go->world().TouchHierarchy();
  bool nowActive = go->activeSelf_ && (!parent_ || parent_->gameObject()->activeInHierarchy_);
  if (nowActive != go->activeInHierarchy_) go->world().OnActiveChanged(go, nowActive);
}

}  // namespace cf
