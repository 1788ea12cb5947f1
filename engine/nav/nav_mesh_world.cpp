#include "engine/nav/nav_mesh_world.h"

#include <algorithm>

#include "engine/nav/nav_mesh_agent.h"

namespace cf {

namespace {
// Room added to a grid cell beyond two radii, for agents that move between
// the grid's build and its use.
constexpr float kCellSlack = 0.5f;
// Overlaps smaller than this are left alone, so a settled crowd stands still.
constexpr float kSeparationSlop = 0.02f;
// The part of an overlap resolved per second, and the fastest push.
constexpr float kSeparationRate = 8.0f;
constexpr float kMaxPushSpeed = 1.5f;
}  // namespace

NavMeshWorld::NavMeshWorld(World& world) : world_(world) {
  std::fill(std::begin(areaCosts_), std::end(areaCosts_), 1.0f);
  // Agents move after scripts' Update and frame tasks, before their LateUpdate.
  hook_ = world_.AddHook(
      FramePhase::LateUpdate, [this] { UpdateAgents(world_.time().deltaTime); }, -1000);
}

NavMeshWorld::~NavMeshWorld() {
  world_.RemoveHook(hook_);
  for (NavMeshAgent* a : agents_)
    if (a) a->module_ = nullptr;
}

int NavMeshWorld::Add(std::shared_ptr<NavMeshData> data) {
  if (!data) return 0;
  int id = nextId_++;
  instances_.push_back(Instance{id, std::move(data)});
  // Agents that found no mesh so far try again.
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i];
    if (a && !a->isOnNavMesh()) a->Place(a->transform()->position() - Vector3{0, a->baseOffset, 0}, false);
  }
  return id;
}

bool NavMeshWorld::Remove(int id) {
  auto it = std::find_if(instances_.begin(), instances_.end(), [id](const Instance& i) { return i.id == id; });
  if (it == instances_.end()) return false;
  for (NavMeshAgent* a : agents_)
    if (a && a->instance_ == id) a->Detach();
  instances_.erase(it);
  return true;
}

void NavMeshWorld::Clear() {
  while (!instances_.empty()) Remove(instances_.back().id);
}

const NavMeshWorld::Instance* NavMeshWorld::Find(int id) const {
  for (const Instance& i : instances_)
    if (i.id == id) return &i;
  return nullptr;
}

bool NavMeshWorld::Locate(Vector3 p, float maxHorizontal, float maxVertical, float maxDistance, int areaMask,
                          Location& out) const {
  out = Location{};
  NavQueryFilter filter = Filter(areaMask);
  for (const Instance& inst : instances_) {
    NavMeshData::Nearest n;
    float reach = out.instance ? std::min(maxDistance, out.distance) : maxDistance;
    if (!inst.data->FindNearest(p, maxHorizontal, maxVertical, reach, filter, n)) continue;
    if (out.instance && n.distance >= out.distance) continue;
    out.instance = &inst;
    out.poly = n.poly;
    out.point = n.point;
    out.distance = n.distance;
  }
  return out.instance != nullptr;
}

void NavMeshWorld::SetAreaCost(int area, float cost) {
  if (area < 0 || area > 31) return;
  areaCosts_[area] = std::max(1.0f, cost);
}

float NavMeshWorld::GetAreaCost(int area) const { return area < 0 || area > 31 ? 0.0f : areaCosts_[area]; }

void NavMeshWorld::Register(NavMeshAgent* agent) {
  if (agent->moduleIndex_ >= 0) return;
  if (agent->serial_ == 0) agent->serial_ = nextSerial_++;
  agent->moduleIndex_ = static_cast<int>(agents_.size());
  agents_.push_back(agent);
  ++liveAgents_;
}

void NavMeshWorld::Unregister(NavMeshAgent* agent) {
  int i = agent->moduleIndex_;
  if (i < 0 || i >= static_cast<int>(agents_.size()) || agents_[static_cast<std::size_t>(i)] != agent) return;
  agents_[static_cast<std::size_t>(i)] = nullptr;
  agent->moduleIndex_ = -1;
  --liveAgents_;
}

void NavMeshWorld::UpdateAgents(float dt) {
  if (liveAgents_ != agents_.size()) {
    std::size_t w = 0;
    for (NavMeshAgent* a : agents_)
      if (a) {
        a->moduleIndex_ = static_cast<int>(w);
        agents_[w++] = a;
      }
    agents_.resize(w);
  }
  bool separating = false;
  for (std::size_t i = 0; i < agents_.size(); ++i)
    if (NavMeshAgent* a = agents_[i]) {
      a->Step(dt);
      separating = separating || a->separationWeight > 0;
    }
  if (separating && dt > 0) {
    Separate(dt);
  } else if (!separating) {
    sorted_.clear();
  }
}

int NavMeshWorld::Bucket(int cx, int cz) const {
  const std::uint32_t h = static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cz) * 19349663u;
  return static_cast<int>(h & static_cast<std::uint32_t>(bucketMask_));
}

void NavMeshWorld::BuildDiscs() {
  discs_.clear();
  float maxRadius = 0;
  for (NavMeshAgent* a : agents_) {
    if (!a || !a->isOnNavMesh()) continue;
    const float r = a->ScaledRadius();
    if (!(r > 0)) continue;
    Disc d;
    d.pos = a->pos_;
    d.radius = r;
    d.height = a->height * r / std::max(a->radius, 1e-6f);
    d.instance = a->instance_;
    d.serial = a->serial_;
    d.agent = a;
    maxRadius = std::max(maxRadius, r);
    discs_.push_back(d);
  }
  // Two touching discs are never more than a cell apart.
  apart_ = 2 * maxRadius + kSeparationSlop;
  cellSize_ = 2 * maxRadius + kCellSlack;
  std::size_t buckets = 16;
  while (buckets < 2 * discs_.size()) buckets *= 2;
  bucketMask_ = static_cast<int>(buckets - 1);
  bucketStart_.assign(buckets + 1, 0);
  for (Disc& d : discs_) {
    d.cellX = static_cast<int>(std::floor(d.pos.x / cellSize_));
    d.cellZ = static_cast<int>(std::floor(d.pos.z / cellSize_));
    ++bucketStart_[static_cast<std::size_t>(Bucket(d.cellX, d.cellZ)) + 1];
  }
  for (std::size_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
  // A stable counting sort: within a bucket, agents keep their order.
  sorted_.resize(discs_.size());
  std::vector<int>& fill = fill_;
  fill.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (const Disc& d : discs_)
    sorted_[static_cast<std::size_t>(fill[static_cast<std::size_t>(Bucket(d.cellX, d.cellZ))]++)] = d;
}

// Two discs on one mesh and level, overlapping by more than the slop. The
// same either way round: a - b and b - a square alike, sums commute.
bool NavMeshWorld::Overlap(const Disc& a, const Disc& b, float& d2) {
  if (a.instance != b.instance) return false;
  if (std::fabs(b.pos.y - a.pos.y) >= 0.5f * (a.height + b.height)) return false;  // another level
  const float dx = a.pos.x - b.pos.x, dz = a.pos.z - b.pos.z;
  const float reach = a.radius + b.radius;
  d2 = dx * dx + dz * dz;
  return !(d2 >= (reach - kSeparationSlop) * (reach - kSeparationSlop));
}

void NavMeshWorld::Separate(float dt) {
  BuildDiscs();
  // Every push is worked out from where the agents stand now, then applied,
  // so the order agents are visited in does not matter.
  pushes_.assign(discs_.size(), Vector3{});
  // With a handful of agents a look at every pair is cheaper than the grid for
  // finding who may overlap anyone at all. An agent that overlaps no one gets
  // no push; the others add theirs up through the grid as before, in its order.
  // The pass only has to be sure: discs overlap by more than the slop only
  // closer than (their radii - slop) apart, so two that are 2 * the largest
  // radius + slop apart on either axis cannot; any others (even unordered
  // ones) are looked at on the grid.
  const bool fewDiscs = discs_.size() <= pairScanLimit_;
  if (fewDiscs) {
    overlapping_.assign(discs_.size(), 0);
    for (std::size_t i = 0; i < discs_.size(); ++i)
      for (std::size_t j = i + 1; j < discs_.size(); ++j) {
        const Vector3 &a = discs_[i].pos, &b = discs_[j].pos;
        if (!(std::fabs(a.x - b.x) >= apart_ || std::fabs(a.z - b.z) >= apart_)) overlapping_[i] = overlapping_[j] = 1;
      }
  }
  for (std::size_t i = 0; i < discs_.size(); ++i) {
    const Disc& me = discs_[i];
    const float wi = me.agent->separationWeight;
    if (!(wi > 0)) continue;
    if (fewDiscs && !overlapping_[i]) continue;
    Vector3 push;
    ForNear(me.pos, [&](const Disc& o) {
      float d2;
      if (o.serial == me.serial || !Overlap(me, o, d2)) return;
      const float dx = me.pos.x - o.pos.x, dz = me.pos.z - o.pos.z;
      const float reach = me.radius + o.radius;
      const float d = std::sqrt(d2);
      const float wo = std::max(0.0f, o.agent->separationWeight);
      const float share = (reach - d) * wi / (wi + wo);
      if (d > 1e-4f) {
        push.x += dx / d * share;
        push.z += dz / d * share;
      } else {
        // On the same spot: part along a direction both agents agree on.
        const std::uint32_t lo = std::min(me.serial, o.serial);
        const float angle = static_cast<float>(lo) * 2.3999632f;
        const float sign = me.serial == lo ? 1.0f : -1.0f;
        push.x += std::cos(angle) * share * sign;
        push.z += std::sin(angle) * share * sign;
      }
    });
    pushes_[i] = push;
  }
  // A part of the overlap each frame, no faster than a gentle walk.
  const float gain = std::min(1.0f, kSeparationRate * dt);
  const float most = kMaxPushSpeed * dt;
  for (std::size_t i = 0; i < discs_.size(); ++i) {
    Vector3 p = pushes_[i] * gain;
    const float len = p.magnitude();
    if (!(len > 0)) continue;
    if (len > most) p = p * (most / len);
    NavMeshAgent* a = discs_[i].agent;
    a->WalkTo({a->pos_.x + p.x, a->pos_.y, a->pos_.z + p.z});
    a->cornersDirty_ = true;
  }
  // What the next frame's agents see of this one.
  for (Disc& d : sorted_) {
    NavMeshAgent* a = d.agent;
    d.pos = a->pos_;
    d.end = a->hasPath() ? a->target_ : a->pos_;
    d.resting = a->desired_.x == 0 && a->desired_.z == 0;
    d.settled = a->arrived_ || a->blocked_;
  }
}

}  // namespace cf
