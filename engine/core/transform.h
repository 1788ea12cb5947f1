#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

// Position, rotation and scale of a game object, and its place in the hierarchy.
// Every object has exactly one, created with it; it cannot be removed.
class Transform : public Component {
 public:
  Transform() = default;

  Vector3 localPosition() const { return localPos_; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRot_; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const {
    if (!parent_) return localPos_;
    return (kept_ & kPosition) ? worldPos_ : KeepPosition();
  }
  void SetPosition(Vector3 p);
  Quaternion rotation() const {
    if (!parent_) return localRot_;
    return (kept_ & kRotation) ? worldRot_ : KeepRotation();
  }
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const {
    if (!parent_) return localScale_;
    return (kept_ & kScale) ? worldScale_ : KeepScale();
  }
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  // The local values SetPosition and SetRotation would store for a world pose.
  Vector3 LocalPositionFor(Vector3 worldPosition) const {
    return parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
  }
  Quaternion LocalRotationFor(Quaternion worldRotation) const {
    return parent_ ? Quaternion::Inverse(parent_->rotation()) * worldRotation : worldRotation;
  }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f, Vector3::up())); }

  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }
  void Translate(Vector3 delta, bool worldSpace = false);
  void Rotate(Vector3 eulers, bool worldSpace = false);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);

  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Matrix4x4 localToWorldMatrix() const;

  Transform* parent() const { return parent_; }
  // Moves this object under parent (nullptr: to the root of its scene). With
  // worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Direct child by name, or a path "a/b/c".
  Transform* Find(std::string_view name) const;
  bool IsChildOf(const Transform* ancestor) const;

  // Bumped whenever this transform or an ancestor moves; systems use it to skip
  // work for things that stood still.
  std::uint32_t changeStamp() const {
    if (!parent_) return stamp_;
    return (kept_ & kStamp) ? chainStamp_ : KeepStamp();
  }
  // The same sum walked up the chain afresh, ignoring what is kept.
  std::uint32_t WalkedChangeStamp() const;

  // The UI rectangle beside this transform, when the object has one. The UI
  // layer keeps it so that layout walks need no component search per node.
  Component* uiRect() const { return uiRect_; }
  void SetUiRect(Component* rect) { uiRect_ = rect; }

 private:
  friend class World;
  friend class GameObject;
  void Touch() {
    ++stamp_;
    Forget();
  }
  // World pose values are kept once asked and until this transform or an
  // ancestor changes or moves in the hierarchy; a kept value is the one the
  // full walk up the chain gave, so it matches a fresh walk bit for bit.
  enum Kept : std::uint8_t { kPosition = 1, kRotation = 2, kScale = 4, kStamp = 8 };
  Vector3 KeepPosition() const;
  Quaternion KeepRotation() const;
  Vector3 KeepScale() const;
  std::uint32_t KeepStamp() const;
  void Keep(std::uint8_t what) const;
  // Drops the kept values here and below.
  void Forget();
  Vector3 localPos_;
  Quaternion localRot_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint32_t stamp_ = 0;
  Component* uiRect_ = nullptr;
  mutable Vector3 worldPos_;
  mutable Quaternion worldRot_;
  mutable Vector3 worldScale_;
  mutable std::uint32_t chainStamp_ = 0;
  mutable std::uint8_t kept_ = 0;
  // Nothing is kept here or anywhere below, so a change need not walk down.
  // Once something below is kept, every transform above it has this false.
  mutable bool noneKept_ = true;
};

}  // namespace cf
