#pragma once
// The navigation state of one world: registered meshes, area costs and the
// agents. Agents move once per frame in a LateUpdate-phase hook, which the
// host runs after every Update, the frame tasks and the tweens, and before
// the components' LateUpdate: scripts set destinations in Update, agents
// move, and LateUpdate sees where they went (as in common engines).
#include <cmath>
#include <cstdint>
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

  // One agent as separation sees it: where it stood after the last frame.
  struct Disc {
    Vector3 pos;
    Vector3 end;  // end of its path, its own place without one
    float radius = 0;
    float height = 0;
    int instance = 0;
    int cellX = 0, cellZ = 0;
    std::uint32_t serial = 0;
    bool resting = false;           // not steering (no path, arrived, stopped, blocked)
    bool settled = false;           // arrived or blocked: at the end it was sent to
    NavMeshAgent* agent = nullptr;  // valid only within the frame that built it
  };
  // Calls fn(disc) for each disc whose cell is next to p's (unordered by
  // distance, in a stable order).
  template <typename Fn>
  void ForNear(Vector3 p, Fn&& fn) const;

  // Scratch buffers the agents share (one agent steps at a time).
  std::vector<Vector3> corners;
  std::vector<int> visited;
  std::vector<int> path;

 private:
  friend class NavMeshAgent;
  void Register(NavMeshAgent* agent);
  void Unregister(NavMeshAgent* agent);
  void Separate(float dt);
  void BuildDiscs();
  static bool Overlap(const Disc& a, const Disc& b, float& d2);
  int Bucket(int cx, int cz) const;

  World& world_;
  World::HookId hook_ = 0;
  std::vector<Instance> instances_;
  int nextId_ = 1;
  float areaCosts_[32];
  std::vector<NavMeshAgent*> agents_;  // registration order; null once unregistered
  std::size_t liveAgents_ = 0;
  std::uint32_t nextSerial_ = 1;
  // Separation's spatial grid: discs_ sorted by hashed cell, bucketStart_
  // indexing them; empty when no agent separates.
  std::vector<Disc> discs_;
  std::vector<Disc> sorted_;
  std::vector<int> bucketStart_;
  std::vector<Vector3> pushes_;
  std::vector<int> fill_;
  // Up to this many discs, Separate first looks at every pair for overlaps.
  std::size_t pairScanLimit_ = 16;
  std::vector<char> overlapping_;
  friend struct NavMeshWorldProbe;
  float cellSize_ = 1;
  float apart_ = 0;  // no two discs farther apart than this on one axis overlap
  int bucketMask_ = 0;
};

template <typename Fn>
void NavMeshWorld::ForNear(Vector3 p, Fn&& fn) const {
  if (sorted_.empty()) return;
  const int cx = static_cast<int>(std::floor(p.x / cellSize_)), cz = static_cast<int>(std::floor(p.z / cellSize_));
  for (int dz = -1; dz <= 1; ++dz)
    for (int dx = -1; dx <= 1; ++dx) {
      const int b = Bucket(cx + dx, cz + dz);
      for (int k = bucketStart_[static_cast<std::size_t>(b)]; k < bucketStart_[static_cast<std::size_t>(b) + 1]; ++k) {
        const Disc& d = sorted_[static_cast<std::size_t>(k)];
        // Another cell hashed to the same bucket.
        if (d.cellX == cx + dx && d.cellZ == cz + dz) fn(d);
      }
    }
}

}  // namespace cf
