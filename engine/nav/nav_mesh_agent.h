#pragma once
// An object that walks on the navigation mesh.
//
// Enabling the agent places it on the nearest point of a registered mesh
// within kPlacementDistance (and moves its object there); an agent enabled
// farther away is not on the mesh, does nothing and logs one warning. It is
// placed automatically when a mesh is registered later. Disabling takes it
// off the mesh and forgets its path.
//
// Once per frame, after Update and before LateUpdate (see NavMeshWorld), an
// agent with a path steers towards the next corner: its velocity changes by
// at most `acceleration` per second towards `speed` in that direction, with
// braking so it comes to rest `stoppingDistance` short of the end (the path
// is then kept: hasPath stays true until ResetPath or a new destination,
// and remainingDistance reads at most stoppingDistance). Movement is
// kept on the mesh (walls make it slide). With updateRotation the object turns
// about y towards its motion at `angularSpeed`. Paths are computed at once;
// pathPending is always false.
//
// Separation: an agent with separationWeight > 0 is pushed out of any other
// agent it overlaps (discs of `radius`, scaled by the object's scale, on the
// same mesh and level), a little each frame and along the mesh so it never
// leaves it. Two separating agents share the push by their weights; an agent
// with weight 0 (the default) is never pushed but still pushes. A separating
// agent heading for a spot another agent stands on stops when it touches
// it, so a crowd sent to one point settles around it instead of jostling.
// Agents do not steer round each other (no avoidance).
//
// Moving the object's transform while the agent is enabled moves the agent
// there (onto the mesh) and plans its path again from the new place.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_world.h"

namespace cf {

class NavMeshAgent : public Component {
 public:
  // How far from the mesh an agent may be when enabled or warped.
  static constexpr float kPlacementDistance = 10.0f;

  float speed = 3.5f;
  float angularSpeed = 120.0f;  // degrees per second
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  bool autoBraking = true;
  // Size of the agent. Clearance from walls comes from the mesh itself (its
  // outlines are already inset by the agent radius), so these are for content.
  float radius = 0.5f;
  float height = 2.0f;
  // Height of the object's pivot above the mesh surface.
  float baseOffset = 0.0f;
  // How readily this agent yields to the agents it overlaps; 0 never yields.
  float separationWeight = 0.0f;
  int areaMask = NavMesh::AllAreas;
  bool updatePosition = true;
  bool updateRotation = true;
  // Stops steering along the path (the agent brakes at `acceleration`); the
  // path is kept and followed again once cleared.
  bool isStopped = false;
  // Current velocity in the ground plane. Setting it changes the motion
  // (zero stops the agent at once).
  Vector3 velocity;

  // Plans a path to the point of the mesh nearest to target (partial when
  // that point cannot be reached). False when the agent is not on the mesh.
  bool SetDestination(Vector3 target);
  // The last requested destination.
  Vector3 destination() const { return destination_; }
  bool hasPath() const { return !corridor_.empty(); }
  bool pathPending() const { return false; }
  NavMeshPathStatus pathStatus() const { return hasPath() ? status_ : NavMeshPathStatus::PathInvalid; }
  bool isOnNavMesh() const { return mesh_ != nullptr && poly_ >= 0; }
  // Distance along the path to its end; 0 without a path.
  float remainingDistance() const;
  // Where the agent is on the mesh, plus baseOffset (its object goes there).
  Vector3 nextPosition() const;
  // The corner the agent is heading for; its own place without a path.
  Vector3 steeringTarget() const { return hasPath() ? steer_ : pos_; }
  Vector3 desiredVelocity() const { return desired_; }
  // The current path's corners from the agent's place.
  NavMeshPath path() const;

  // Moves the agent (and its object) to the mesh point nearest to position,
  // dropping its path. False, with nothing changed, when disabled or when no
  // mesh is within kPlacementDistance.
  bool Warp(Vector3 position);
  void ResetPath();
  // A path from the agent's place without following it.
  bool CalculatePath(Vector3 target, NavMeshPath& out) const;
  // Moves by offset along the mesh surface, keeping the path.
  void Move(Vector3 offset);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavMeshWorld;
  NavQueryFilter Filter() const;
  bool Place(Vector3 pivot, bool warnIfFar);
  void Attach(const NavMeshWorld::Location& at);
  void Detach();
  bool PlanTo(int endPoly, Vector3 endPoint);
  void FollowWalk(std::vector<int>& visited);
  void WalkTo(Vector3 point);
  void RefreshCorners(bool whole);
  void WriteTransform();
  void Turn(Vector3 v, float dt);
  void Step(float dt);
  bool EndTaken() const;
  float ScaledRadius() const;

  NavMeshWorld* module_ = nullptr;
  int moduleIndex_ = -1;
  std::shared_ptr<NavMeshData> mesh_;
  int instance_ = 0;
  int poly_ = -1;
  Vector3 pos_;      // on the mesh
  Vector3 written_;  // last pivot written to the transform
  // Polygons from the end back to the agent's own: back() is where it stands.
  std::vector<int> corridor_;
  // portals_[i]: the link from corridor_[i + 1] into corridor_[i].
  std::vector<int> portals_;
  Vector3 target_;  // end of the path on the mesh
  Vector3 destination_;
  Vector3 steer_;
  Vector3 desired_;
  NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
  // Steering corner cache: the path from steer_ on is afterSteer_ long
  // (exactly when afterExact_, otherwise at least that).
  float afterSteer_ = 0;
  bool afterExact_ = false;
  bool steerIsEnd_ = false;
  bool cornersDirty_ = true;
  int refreshIn_ = 0;
  Quaternion turned_;  // rotation last written
  float yaw_ = 0;
  bool arrived_ = false;
  bool blocked_ = false;      // stopped this frame by a resting agent on its end
  std::uint32_t serial_ = 0;  // never reused: tells agents apart across frames
  // The mesh's nearest point to the last destination, keyed on its exact bits
  // and the area mask; forgotten whenever the agent is placed on a mesh or
  // taken off it.
  std::uint32_t endKey_[4] = {};
  NavMeshData::Nearest end_;
  bool endFound_ = false;
  bool endKnown_ = false;
  bool warned_ = false;
};

}  // namespace cf
