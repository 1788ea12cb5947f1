#pragma once
// The navigation state of one world: registered meshes, area costs and the
// agents. Agents move once per frame in a LateUpdate-phase hook, which the
// host runs after every Update, the frame tasks and the tweens, and before
// the components' LateUpdate: scripts set destinations in Update, agents
// move, and LateUpdate sees where they went (as in common engines).
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh_data.h"

namespace cf {

class NavMeshAgent;

class NavMeshWorld : public WorldModule {
 public:
  explicit NavMeshWorld(World& world);
  ~NavMeshWorld() override;

  struct Instance {
    int id = 0;
    std::shared_ptr<NavMeshData> data;
  };
  // A place on a registered mesh.
  struct Location {
    const Instance* instance = nullptr;
    int poly = -1;
    Vector3 point;
    float distance = 0;
  };

  int Add(std::shared_ptr<NavMeshData> data);
  bool Remove(int id);
  void Clear();
  const Instance* Find(int id) const;
  const std::vector<Instance>& instances() const { return instances_; }

  // The nearest place over every registered mesh within the given reach.
  bool Locate(Vector3 p, float maxHorizontal, float maxVertical, float maxDistance, int areaMask, Location& out) const;
  NavQueryFilter Filter(int areaMask) const { return NavQueryFilter{areaMask, areaCosts_}; }
  void SetAreaCost(int area, float cost);
  float GetAreaCost(int area) const;

  // Moves every enabled agent by dt seconds. Runs from the frame hook; public
  // so benchmarks can time it alone.
  void UpdateAgents(float dt);
  std::size_t agentCount() const { return liveAgents_; }

  // Scratch buffers the agents share (one agent steps at a time).
  std::vector<Vector3> corners;
  std::vector<int> visited;
  std::vector<int> path;

 private:
  friend class NavMeshAgent;
  void Register(NavMeshAgent* agent);
  void Unregister(NavMeshAgent* agent);

  World& world_;
  World::HookId hook_ = 0;
  std::vector<Instance> instances_;
  int nextId_ = 1;
  float areaCosts_[32];
  std::vector<NavMeshAgent*> agents_;  // registration order; null once unregistered
  std::size_t liveAgents_ = 0;
};

}  // namespace cf
