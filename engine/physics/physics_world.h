#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/geometry.h"
#include "engine/physics/physics.h"

namespace cf {

// The physics of one world (world.Module<PhysicsWorld>()): registered
// colliders, the broad phase, the contacts in progress and the queries.
//
// Each frame, in the Physics phase (skipped while game time is frozen, as a
// fixed-step engine would), the step
//  1. brings up to date only the colliders whose transform, shape, trigger
//     flag, layer or body changed (Transform::changeStamp() tells, with the
//     ancestor chain compared whenever the hierarchy moved);
//  2. re-tests only the pairs that involve one of them, through a uniform grid
//     of columns over x and z (4 units by default); colliders too big for it
//     are tested against everything;
//  3. gathers every contact that began or ended, then
//  4. delivers them: all exits first, then enters, each in collider creation
//     order. Each event goes to every awake component of the collider's object
//     (enabled or not, so a script can wake itself up) and, when the collider
//     belongs to a Rigidbody on another object, of that object too; first to the
//     side created first, then to the other. Before every call the handles are
//     checked again: once either collider or the receiving component is
//     destroyed, or the receiving object is inactive, that call is skipped.
//     (Destroy() is deferred to the end of the frame: until then the object is
//     alive and still hears contacts; DestroyImmediate() takes it out at once.)
//
// Which pairs report (colliders of the same Rigidbody never do, and ignored
// layer pairs never do):
//  - trigger enter / exit: at least one is a trigger and at least one has a
//    Rigidbody (kinematic or not); two static triggers report nothing;
//  - collision enter: neither is a trigger and at least one has a Rigidbody
//    (kinematic or not: nothing is simulated, so the kinematic flag does not
//    matter). There is no collision exit callback; a collision pair is simply
//    forgotten when it ends, and enters again after a gap.
//
// Ending a contact without moving apart:
//  - a collider disabled, or its object deactivated: the exit comes in the next
//    physics step, to the sides that are still active;
//  - a collider destroyed: the exit goes at once, from the collider's
//    OnDestroy, to the other side if that collider is still enabled (the
//    destroyed one can no longer be handed out afterwards);
//  - a collider disabled and enabled again between two steps: exit, then enter.
// An exit reaches a side only if that side's enter delivery began, so a
// contact cut short by a destroy in an earlier callback ends quietly for the
// side that never heard of it.
class PhysicsWorld : public WorldModule {
 public:
  enum class BroadPhase { Grid, AllPairs };  // AllPairs is the slow reference, for checks and benchmarks
  struct Stats {
    int colliders = 0;     // registered
    int moved = 0;         // re-tested in the last step
    long candidates = 0;   // pairs the broad phase proposed that the layer and body rules allow
    long narrowTests = 0;  // pairs given the exact shape test
    int contacts = 0;      // pairs in contact after the step
    int enters = 0, exits = 0;
  };

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  void Step();
  // Brings every changed collider up to date for queries.
  void SyncTransforms();

  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q,
               RaycastHit* hit);
  void RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q,
                  std::vector<RaycastHit>& out);
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                  QueryTriggerInteraction q, RaycastHit* hit);
  void OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q,
                     std::vector<Collider*>& out);

  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  bool queriesHitTriggers = true;
  bool autoSyncTransforms = true;

  void SetBroadPhase(BroadPhase mode);
  BroadPhase broadPhase() const { return mode_; }
  void SetCellSize(float size);
  float cellSize() const { return grid_.cellSize(); }
  const Stats& stats() const { return stats_; }

  // Called by the components.
  void Add(Collider* c);
  void Remove(Collider* c);
  void Destroyed(Collider* c);
  void BodiesChanged() { ++bodyEpoch_; }

 private:
  // What the pair search reads for every candidate, packed so a search walks little memory.
  struct alignas(64) Hot {
    Bounds box;
    Rigidbody* body = nullptr;
    CellRange cells;
    std::uint32_t mark = 0;
    std::uint32_t movedOrder = 0;
    std::uint8_t layer = 0;
    bool trigger = false;
    bool live = false;
    bool inMoved = false;
    bool big = false;
  };
  // What the step's check of a live collider reads, kept in live-slot order so
  // a step over colliders that stood still walks one array. layer, trigger and
  // settled mirror the slot's Hot layer and trigger and its Proxy's !fresh.
  struct Watch {
    Transform* transform = nullptr;
    Collider* owner = nullptr;
    GameObject* object = nullptr;
    ShapeParams params;  // as the shape was last made
    std::uint32_t slot = 0;
    std::uint32_t stamp = 0;
    std::uint8_t fields = 0;  // which built-in shape owner is (0: another kind)
    std::uint8_t layer = 0;
    bool trigger = false;
    bool settled = false;
  };
  struct Proxy {
    Collider* owner = nullptr;  // kept after removal until the slot is reused
    std::uint64_t seq = 0;
    std::uint32_t gen = 0;
    geom::Shape shape;
    Ref<Rigidbody> bodyRef;
    std::uint64_t chain = 0;
    std::uint64_t hierarchy = 0;  // the world's hierarchy version when chain was taken
    std::uint32_t bodyEpoch = 0;
    bool fresh = false;
    bool inGrid = false;
    std::vector<std::uint64_t> pairs;
  };
  struct Pair {
    std::uint32_t p = 0, q = 0;  // p has the lower creation index
    std::uint32_t genP = 0, genQ = 0;
    Ref<Collider> a, b;  // the colliders of p and q
    Ref<Rigidbody> bodyA, bodyB;
    bool trigger = false;
    bool announced[2] = {false, false};  // the enter reached side a / side b
    std::uint32_t seen = 0;
  };
  enum class EventType : std::uint8_t { TriggerExit, TriggerEnter, CollisionEnter };
  struct Event {
    EventType type;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    geom::Contact contact;  // normal from b towards a
    std::uint64_t seqA = 0, seqB = 0;
    std::uint64_t key = 0;
    bool toSide[2] = {true, true};  // exits: only to sides that heard the enter
  };

  void Sync();
  void UpdateOccupied();
  void UpdateGrid(std::uint32_t i);
  void RemoveFromGrid(std::uint32_t i);
  void MarkMoved(std::uint32_t i);
  void FindPairs();
  void Consider(std::uint32_t i, std::uint32_t j);
  void EndPairs();
  void ErasePair(std::uint64_t key);
  Event ExitOf(const Pair& pr) const;
  void Deliver(std::vector<Event>& events, const Collider* onlyOtherSideOf);
  void DeliverSide(const Event& e, bool sideA);
  bool Accept(std::uint32_t i, int layerMask, QueryTriggerInteraction q) const;
  template <typename Fn>
  void ForEachNear(const Bounds& box, Fn&& fn);
  template <typename Fn>
  void ForEachAlongRay(Vector3 o, Vector3 d, float maxD, const float* stopAt, Fn&& fn);
  static std::uint64_t PairKey(std::uint32_t i, std::uint32_t j) {
    if (i > j) std::swap(i, j);
    return (static_cast<std::uint64_t>(i) << 32) | j;
  }

  World& world_;
  World::HookId hook_ = 0;
  std::vector<Proxy> proxies_;
  std::vector<Hot> hot_;  // parallel to proxies_
  std::vector<std::uint32_t> liveSlots_;  // ascending
  std::vector<Watch> watch_;              // parallel to liveSlots_
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> pendingFree_;  // freed after the next step has ended their contacts
  std::vector<std::uint32_t> moved_;
  std::vector<std::uint32_t> big_;  // proxies too large for the grid
  std::unordered_map<std::uint64_t, Pair> pairs_;
  std::vector<Event> events_;
  SpatialGrid grid_;
  BroadPhase mode_ = BroadPhase::Grid;
  Bounds occupied_;  // union of live bounds at the last sync
  bool anyOccupied_ = false;
  bool occupiedDirty_ = true;
  std::uint32_t ignore_[32] = {};
  std::uint32_t step_ = 0;
  std::uint32_t mark_ = 0;
  std::uint32_t gen_ = 0;
  std::uint32_t bodyEpoch_ = 1;
  // The versions the last sync saw (none yet: the first sync takes the long way).
  std::uint64_t syncedHierarchy_ = ~std::uint64_t{0};
  std::uint32_t syncedBodyEpoch_ = 0;
  int live_ = 0;
  Stats stats_;
};

}  // namespace cf
