#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"

namespace cf {

class GameObject;
class Transform;
class Collider;
struct Collision;
class World;

// Base of every component attached to a game object.
//
// Lifecycle, in the order the host calls it:
//  - Awake: once, when the object is first active in the hierarchy (at
//    instantiation or scene activation, or at the first activation of an object
//    created inactive). Siblings exist, but may not have run Awake yet unless
//    their class has a lower execution order.
//  - OnEnable: right after Awake when enabled, and on every later enable or
//    reactivation.
//  - Start: once, at the start of the next frame's update phase, before the
//    first Update. Every sibling and every object of the same load has run Awake.
//  - Update / LateUpdate: every frame while enabled and active in the hierarchy.
//  - OnDisable: when disabled or when its object leaves the hierarchy's active
//    state; deactivating the object also ends the frame tasks it owns.
//  - OnDestroy: when destroyed, after OnDisable; only for components that ran Awake.
//  - OnApplicationPause / OnApplicationQuit: reach every awake component.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return go_; }
  Transform* transform() const { return transform_; }
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Defined in game_object.h, which every caller includes.
  inline bool isActiveAndEnabled() const;
  bool CompareTag(std::string_view tag) const;

  // Lower runs first; within equal order, creation order.
  virtual int executionOrder() const { return 0; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // Contacts, delivered after the physics step and before Update.
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  // Named messages (animation events and the like). Return true when handled.
  virtual bool OnMessage(std::string_view /*name*/) { return false; }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Frame tasks owned by this component. StartCoroutine runs the task until its
  // first wait before returning; an inactive component cannot start one.
  Coroutine StartCoroutine(Task task);
  void StopCoroutine(const Coroutine& c);
  void StopAllCoroutines();

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  std::uint64_t creationIndex() const { return seq_; }

  // The per-frame steps a class defines; the world lists only those for dispatch.
  enum Phase : std::uint8_t { kUpdatePhase = 1, kLateUpdatePhase = 2, kAllPhases = 3 };
  std::uint8_t definedPhases() const { return phases_; }
  // The concrete class's number for fast lookups (0: unknown, looked up the slow way).
  std::uint32_t classId() const { return classId_; }

 protected:
  // Right after the component joins its object, before Awake: lets engine
  // layers index it (the UI keeps a rectangle beside its transform).
  virtual void Attached() {}

 private:
  friend class World;
  friend class GameObject;
  friend class TaskScheduler;
  GameObject* go_ = nullptr;
  // Its object's transform, read many times a frame.
  Transform* transform_ = nullptr;
  std::uint64_t seq_ = 0;
  int order_ = 0;
  int runningTasks_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
  bool destroyed_ = false;
  bool isTransform_ = false;
  bool registered_ = false;
  // Started, enabled, not destroyed and its object active: Update and LateUpdate may run.
  bool runnable_ = false;
  std::uint8_t phases_ = kAllPhases;
  std::uint32_t classId_ = 0;
  // Phase lists of the world this component is in (possibly stale, swept at frame ends).
  std::uint8_t listed_ = 0;
};

}  // namespace cf
