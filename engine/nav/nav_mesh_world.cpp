#include "engine/nav/nav_mesh_world.h"

#include <algorithm>

#include "engine/nav/nav_mesh_agent.h"

namespace cf {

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
  for (std::size_t i = 0; i < agents_.size(); ++i)
    if (NavMeshAgent* a = agents_[i]) a->Step(dt);
}

}  // namespace cf
