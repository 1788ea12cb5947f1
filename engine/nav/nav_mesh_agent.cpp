#include "engine/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace cf {

namespace {

// Corners closer than this (squared) are where the agent already stands.
constexpr float kCornerReached2 = 1e-4f;
// Within this of its stopping point an agent has arrived.
constexpr float kArriveSlack = 1e-3f;
// Corners looked at while steering; more only when braking needs the whole way.
constexpr int kLookAhead = 2;
// The steering corner is worked out again at least this often (frames), and
// whenever the agent changes polygon, meets a wall or nears the corner.
constexpr int kRefreshFrames = 10;
// A separating agent within this of touching a resting one counts as touching.
constexpr float kTouchSlack = 0.01f;

float DistXZ(const Vector3& a, const Vector3& b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

float PathLength(const std::vector<Vector3>& c) {
  float len = 0;
  for (std::size_t i = 1; i < c.size(); ++i) len += Vector3::Distance(c[i - 1], c[i]);
  return len;
}

}  // namespace

NavQueryFilter NavMeshAgent::Filter() const {
  return module_ ? module_->Filter(areaMask) : NavQueryFilter{areaMask, nullptr};
}

// ---- Lifecycle -------------------------------------------------------------------

void NavMeshAgent::OnEnable() {
  module_ = &gameObject()->world().Module<NavMeshWorld>();
  module_->Register(this);
  Place(transform()->position() - Vector3{0, baseOffset, 0}, true);
}

void NavMeshAgent::OnDisable() {
  Detach();
  velocity = {};
  if (module_) module_->Unregister(this);
}

void NavMeshAgent::OnDestroy() {
  if (module_) module_->Unregister(this);
  module_ = nullptr;
}

bool NavMeshAgent::Place(Vector3 pivot, bool warnIfFar) {
  NavMeshWorld::Location at;
  if (!module_ || !module_->Locate(pivot, kPlacementDistance, kPlacementDistance, kPlacementDistance, areaMask, at)) {
    Detach();
    // With no mesh loaded at all (between two maps) there is nothing to be close to: not worth a warning.
    const bool anyMesh = module_ && !module_->instances().empty();
    if (warnIfFar && !warned_ && anyMesh) {
      warned_ = true;
      Debug::LogWarning("NavMeshAgent on \"" + gameObject()->name + "\" is not close enough to a navigation mesh");
    }
    return false;
  }
  Attach(at);
  WriteTransform();
  return true;
}

void NavMeshAgent::Attach(const NavMeshWorld::Location& at) {
  mesh_ = at.instance->data;
  instance_ = at.instance->id;
  poly_ = at.poly;
  pos_ = at.point;
  endKnown_ = false;
  warned_ = false;
  cornersDirty_ = true;
}

void NavMeshAgent::Detach() {
  mesh_.reset();
  endKnown_ = false;
  instance_ = 0;
  poly_ = -1;
  ResetPath();
}

void NavMeshAgent::WriteTransform() {
  if (!updatePosition || !isOnNavMesh()) return;
  written_ = pos_ + Vector3{0, baseOffset, 0};
  transform()->SetPosition(written_);
}

// ---- Paths -----------------------------------------------------------------------

bool NavMeshAgent::SetDestination(Vector3 target) {
  destination_ = target;
  if (!isOnNavMesh() || !isActiveAndEnabled()) return false;
  // Followers and chasers send the same point frame after frame: the mesh's
  // answer for it cannot have changed while the agent stays on that mesh.
  const std::uint32_t key[4] = {FloatBits(target.x), FloatBits(target.y), FloatBits(target.z),
                                static_cast<std::uint32_t>(areaMask)};
  if (!endKnown_ || !std::equal(key, key + 4, endKey_)) {
    endFound_ = mesh_->FindNearest(target, INFINITY, INFINITY, INFINITY, Filter(), end_);
    std::copy(key, key + 4, endKey_);
    endKnown_ = true;
  }
  if (!endFound_) return false;
  const NavMeshData::Nearest end = end_;
  // Same end polygon: only the end point moves (chasing calls this every frame).
  if (!corridor_.empty() && status_ == NavMeshPathStatus::PathComplete && corridor_.front() == end.poly) {
    target_ = end.point;
    arrived_ = false;
    cornersDirty_ = true;
    return true;
  }
  return PlanTo(end.poly, end.point);
}

bool NavMeshAgent::PlanTo(int endPoly, Vector3 endPoint) {
  std::vector<int>& path = module_->path;
  NavPathResult r = mesh_->FindPath(poly_, pos_, endPoly, endPoint, Filter(), path);
  if (r == NavPathResult::None) {
    ResetPath();
    return false;
  }
  corridor_.assign(path.rbegin(), path.rend());
  portals_.resize(corridor_.size() - 1);
  for (std::size_t j = 0; j + 1 < corridor_.size(); ++j) portals_[j] = mesh_->FindLink(corridor_[j + 1], corridor_[j]);
  target_ = r == NavPathResult::Complete ? endPoint : mesh_->ClosestPointOnPoly(path.back(), endPoint);
  status_ = r == NavPathResult::Complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  steer_ = target_;
  arrived_ = false;
  cornersDirty_ = true;
  return true;
}

void NavMeshAgent::ResetPath() {
  corridor_.clear();
  portals_.clear();
  status_ = NavMeshPathStatus::PathInvalid;
  arrived_ = false;
  cornersDirty_ = true;
  desired_ = {};
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& out) const {
  out.ClearCorners();
  if (!isOnNavMesh() || !module_) return false;
  NavQueryFilter filter = Filter();
  NavMeshData::Nearest end;
  if (!mesh_->FindNearest(target, INFINITY, INFINITY, INFINITY, filter, end)) return false;
  std::vector<int> polys;
  NavPathResult r = mesh_->FindPath(poly_, pos_, end.poly, end.point, filter, polys);
  if (r == NavPathResult::None) return false;
  Vector3 last = r == NavPathResult::Complete ? end.point : mesh_->ClosestPointOnPoly(polys.back(), end.point);
  mesh_->StraightPath(pos_, last, polys.data(), static_cast<int>(polys.size()), out.corners);
  out.status = r == NavPathResult::Complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  return true;
}

NavMeshPath NavMeshAgent::path() const {
  NavMeshPath p;
  if (!hasPath()) return p;
  mesh_->StraightPathPortals(pos_, target_, portals_.data(), static_cast<int>(portals_.size()), p.corners);
  p.status = status_;
  return p;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath()) return 0;
  std::vector<Vector3> c;
  mesh_->StraightPathPortals(pos_, target_, portals_.data(), static_cast<int>(portals_.size()), c);
  return PathLength(c);
}

Vector3 NavMeshAgent::nextPosition() const {
  if (!isOnNavMesh()) return gameObject() ? transform()->position() : pos_;
  return pos_ + Vector3{0, baseOffset, 0};
}

// ---- Moving ----------------------------------------------------------------------

bool NavMeshAgent::Warp(Vector3 position) {
  if (!module_ || !isActiveAndEnabled()) return false;
  NavMeshWorld::Location at;
  if (!module_->Locate(position - Vector3{0, baseOffset, 0}, kPlacementDistance, kPlacementDistance, kPlacementDistance,
                       areaMask, at))
    return false;
  Attach(at);
  ResetPath();
  velocity = {};
  WriteTransform();
  return true;
}

void NavMeshAgent::Move(Vector3 offset) {
  if (!isOnNavMesh()) return;
  WalkTo(pos_ + offset);
  cornersDirty_ = true;
}

void NavMeshAgent::WalkTo(Vector3 point) {
  std::vector<int>& visited = module_->visited;
  visited.clear();
  NavMeshData::Walk w = mesh_->MoveAlongSurface(poly_, pos_, point, Filter(), true, &visited);
  pos_ = w.reached;
  poly_ = w.poly;
  if (w.blocked) cornersDirty_ = true;
  FollowWalk(visited);
  WriteTransform();
}

// Keeps the corridor starting at the agent's polygon after a walk.
void NavMeshAgent::FollowWalk(std::vector<int>& visited) {
  if (corridor_.empty() || visited.size() < 2) return;
  cornersDirty_ = true;
  const std::size_t n = corridor_.size();
  if (visited.size() == 2 && n >= 2 && corridor_[n - 2] == visited[1]) {
    corridor_.pop_back();
    portals_.pop_back();
    return;
  }
  // The visited polygon furthest along the corridor; the walk from there on
  // becomes the corridor's new start.
  std::size_t hitI = n, hitJ = 0;
  for (std::size_t i = 0; i < n && hitI == n; ++i)
    for (std::size_t j = visited.size(); j-- > 0;)
      if (corridor_[i] == visited[j]) {
        hitI = i;
        hitJ = j;
        break;
      }
  if (hitI < n) {
    corridor_.resize(hitI + 1);
    portals_.resize(hitI);
    for (std::size_t k = hitJ + 1; k < visited.size(); ++k) {
      int link = mesh_->FindLink(visited[k], corridor_.back());
      if (link < 0) break;  // slipped past a shared corner: not a chain of neighbours
      portals_.push_back(link);
      corridor_.push_back(visited[k]);
    }
    if (corridor_.back() == poly_) return;
  }
  // Walked off the corridor: plan again.
  int endPoly = corridor_.front();
  if (!PlanTo(endPoly, target_)) ResetPath();
}

void NavMeshAgent::RefreshCorners(bool whole) {
  std::vector<Vector3>& c = module_->corners;
  bool reached = mesh_->StraightPathPortals(pos_, target_, portals_.data(), static_cast<int>(portals_.size()), c,
                                            whole ? 0 : kLookAhead);
  std::size_t k = 1;
  auto atFeet = [&](const Vector3& p) {
    return (p.x - pos_.x) * (p.x - pos_.x) + (p.z - pos_.z) * (p.z - pos_.z) < kCornerReached2;
  };
  while (k + 1 < c.size() && atFeet(c[k])) ++k;
  if (!whole && !reached && atFeet(c[k])) {
    RefreshCorners(true);  // every corner looked at is underfoot
    return;
  }
  steer_ = c[k];
  steerIsEnd_ = reached && k + 1 == c.size();
  float after = 0;
  for (std::size_t i = k + 1; i < c.size(); ++i) after += DistXZ(c[i - 1], c[i]);
  if (!reached) after += DistXZ(c.back(), target_);
  afterSteer_ = after;
  afterExact_ = reached;
  cornersDirty_ = false;
  refreshIn_ = kRefreshFrames;
}

void NavMeshAgent::Turn(Vector3 v, float dt) {
  if (!updateRotation || v.x * v.x + v.z * v.z <= 1e-6f) return;
  Transform* tr = transform();
  Quaternion cur = tr->rotation();
  if (!(cur == turned_)) {
    // Turned by someone else since: read the heading back.
    Vector3 f = cur * Vector3::forward();
    yaw_ = (f.x * f.x + f.z * f.z) > 1e-8f ? std::atan2(f.x, f.z) * Mathf::Rad2Deg : 0.0f;
  }
  float target = std::atan2(v.x, v.z) * Mathf::Rad2Deg;
  if (cur == turned_ && std::fabs(Mathf::DeltaAngle(yaw_, target)) < 1e-2f) return;
  yaw_ = Mathf::MoveTowardsAngle(yaw_, target, std::max(0.0f, angularSpeed) * dt);
  tr->SetRotation(Quaternion::AngleAxis(yaw_, Vector3::up()));
  turned_ = tr->rotation();
}

float NavMeshAgent::ScaledRadius() const {
  const Vector3 s = transform()->lossyScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.z));
}

// Touches an agent that stands on this agent's end, or a resting one that
// stopped at an end next to it (so a crowd sent to one point settles ring by
// ring, and two sent to one point both stop when they meet).
bool NavMeshAgent::EndTaken() const {
  if (!module_) return false;
  const float r = ScaledRadius();
  bool taken = false;
  module_->ForNear(pos_, [&](const NavMeshWorld::Disc& o) {
    if (taken || o.serial == serial_ || o.instance != instance_) return;
    const float reach = r + o.radius;
    if (DistXZ(pos_, o.pos) >= reach + kTouchSlack) return;
    taken = DistXZ(target_, o.pos) < reach || (o.resting && o.settled && DistXZ(target_, o.end) < reach);
  });
  return taken;
}

void NavMeshAgent::Step(float dt) {
  if (!isOnNavMesh()) {
    velocity = {};
    return;
  }
  if (updatePosition) {
    Vector3 now = transform()->position();
    if ((now - written_).sqrMagnitude() > 1e-8f) {
      // Someone moved the object: the agent follows and plans again from there.
      bool had = hasPath();
      int endPoly = had ? corridor_.front() : -1;
      Vector3 end = target_;
      NavMeshPathStatus st = status_;
      if (!Place(now - Vector3{0, baseOffset, 0}, true)) return;
      if (had && !PlanTo(endPoly, end)) ResetPath();
      if (had && st == NavMeshPathStatus::PathPartial) status_ = st;
    }
  }
  if (!(dt > 0)) return;

  desired_ = {};
  blocked_ = false;
  float room = 0;
  bool endAhead = false;  // heading straight for the end of the path
  if (hasPath() && !isStopped && !arrived_ && separationWeight > 0 && EndTaken()) {
    // Its spot is taken by someone standing there: stop at the touch.
    blocked_ = true;
    velocity = {};
  } else if (hasPath() && !isStopped && !arrived_) {
    // Near the corner, look again every frame so the agent turns as it passes.
    float reach = std::max(speed, velocity.magnitude()) * dt * 2;
    if (cornersDirty_ || --refreshIn_ <= 0 || DistXZ(pos_, steer_) <= reach) RefreshCorners(false);
    float brake = autoBraking && acceleration > 0 ? speed * speed / (2 * acceleration) : 0;
    if (!afterExact_ && DistXZ(pos_, steer_) + afterSteer_ < stoppingDistance + brake + reach)
      RefreshCorners(true);  // braking needs the whole way
    float toSteer = DistXZ(pos_, steer_);
    float remaining = toSteer + afterSteer_;
    endAhead = steerIsEnd_;
    room = remaining - stoppingDistance;
    if (afterExact_ && room <= kArriveSlack) {
      arrived_ = true;
      velocity = {};
      // Close the last sliver so the agent rests exactly at its stopping point.
      if (endAhead && room > 0 && toSteer > 0) WalkTo(Vector3::LerpUnclamped(pos_, steer_, room / toSteer));
    } else {
      float s = speed;
      if (afterExact_ && autoBraking && acceleration > 0) {
        // The speed from which braking at `acceleration` stops at the stopping
        // point, counting this frame's step: v*dt + v^2/(2a) = room.
        float adt = acceleration * dt;
        s = std::min(s, std::sqrt(adt * adt + 2 * acceleration * std::max(0.0f, room)) - adt);
      }
      if (toSteer > 0) desired_ = {(steer_.x - pos_.x) / toSteer * s, 0, (steer_.z - pos_.z) / toSteer * s};
    }
  }

  // Accelerate towards the desired velocity, in the ground plane.
  Vector3 v{velocity.x, 0, velocity.z};
  Vector3 dv = desired_ - v;
  float maxDv = std::max(0.0f, acceleration) * dt;
  float dvLen = dv.magnitude();
  v = dvLen <= maxDv ? desired_ : v + dv * (maxDv / dvLen);
  velocity = v;

  float sx = v.x * dt, sz = v.z * dt;
  if (sx != 0 || sz != 0) {
    if (endAhead) {
      // Land on the stopping point instead of passing it.
      float len = std::sqrt(sx * sx + sz * sz), r = std::max(0.0f, room);
      if (len > r) {
        sx *= r / len;
        sz *= r / len;
      }
    }
    Vector3 from = pos_;
    WalkTo({pos_.x + sx, pos_.y, pos_.z + sz});
    float mx = (pos_.x - from.x) / dt, mz = (pos_.z - from.z) / dt;
    // Against a wall the velocity is what the agent really did.
    if (std::fabs(mx - v.x) > 1e-3f || std::fabs(mz - v.z) > 1e-3f) velocity = {mx, 0, mz};
  }
  Turn(v, dt);
}

}  // namespace cf
