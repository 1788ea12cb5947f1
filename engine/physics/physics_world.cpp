/*
 * Keeps a world-space shape for each registered collider, finds overlapping pairs once per step,
 * and answers ray, sphere and overlap queries from the same data. A collider owns a slot that
 * indexes both proxies_ and hot_, while watch_ runs parallel to the sorted liveSlots_. Each step
 * runs Sync, which refreshes changed shapes and lists them in moved_, then FindPairs, EndPairs and
 * finally Deliver, which calls the components. Queries may run Sync themselves, then use the grid
 * or a full scan to pick candidates for the exact tests in geom.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"

namespace cf {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Bounds spanning more cells than this skip the grid and are tested against everything.
constexpr std::int64_t kMaxCellsPerProxy = 64;
constexpr std::uint32_t kPrefetch = 8;

// Keeps the layer usable as a shift count and as an index into ignore_; a layer of 40 or -1 is
// treated as layer 0.
int SafeLayer(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

// Identity of the ancestor chain, so a re-parent (which bumps the stamp) can be
// told from a plain move without searching for the body every time.
std::uint64_t ChainOf(const Transform* t) {
  // The hash depends on the order of the ancestors as well as on which they are. The transform
  // itself is left out, so a root object yields the starting value.
  std::uint64_t h = 1469598103934665603ull;
  for (const Transform* p = t->parent(); p; p = p->parent())
    h = (h ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))) * 1099511628211ull;
  return h;
}

// Bit for bit and without branches: the step asks this of every collider every frame.
// (A NaN field then equals itself, where == would re-make the same shape each step.)
bool SameParams(const ShapeParams& a, const ShapeParams& b) {
  // XOR is zero only for identical bits, so OR-ing the results leaves zero only when every field
  // matches. 0.0 and -0.0 count as different, which costs a rebuild but never misses a change.
  auto d = [](float x, float y) { return FloatBits(x) ^ FloatBits(y); };
  const std::uint32_t diff = (static_cast<std::uint32_t>(a.kind) ^ static_cast<std::uint32_t>(b.kind)) |
                             (static_cast<std::uint32_t>(a.direction) ^ static_cast<std::uint32_t>(b.direction)) |
                             d(a.center.x, b.center.x) | d(a.center.y, b.center.y) | d(a.center.z, b.center.z) |
                             d(a.size.x, b.size.x) | d(a.size.y, b.size.y) | d(a.size.z, b.size.z) |
                             d(a.radius, b.radius) | d(a.height, b.height);
  return diff == 0;
}
// The sum is 4 bytes for kind with its padding, 24 for the two vectors, 8 for radius and height
// and 4 for direction.
static_assert(sizeof(ShapeParams) == 40, "SameParams compares every field: add a new one there");

std::uint32_t Diff(float x, float y) { return FloatBits(x) ^ FloatBits(y); }
std::uint32_t Diff(Vector3 a, Vector3 b) { return Diff(a.x, b.x) | Diff(a.y, b.y) | Diff(a.z, b.z); }

// Which built-in shape a collider is: their fields are read without the virtual
// call (their shapeParams() is final, so the fields are all it can depend on).
std::uint8_t FieldsOf(const Collider* c) {
  // Runs once per registration and is stored in the watch entry, so the casts are not paid on each
  // sync. Zero sends SameFields down the virtual path.
  if (dynamic_cast<const SphereCollider*>(c)) return 1;
  if (dynamic_cast<const BoxCollider*>(c)) return 2;
  if (dynamic_cast<const CapsuleCollider*>(c)) return 3;
  return 0;
}

// What SameParams(c->shapeParams(), was) answers, for the step's every-frame check.
bool SameFields(std::uint8_t fields, const Collider* c, const ShapeParams& was) {
  // The static casts are valid only because the code was produced by FieldsOf for this same
  // collider.
  switch (fields) {
    case 1: {
      const auto* s = static_cast<const SphereCollider*>(c);
      return (Diff(s->center, was.center) | Diff(s->radius, was.radius)) == 0;
    }
    case 2: {
      const auto* b = static_cast<const BoxCollider*>(c);
      return (Diff(b->center, was.center) | Diff(b->size, was.size)) == 0;
    }
    case 3: {
      const auto* k = static_cast<const CapsuleCollider*>(c);
      return (Diff(k->center, was.center) | Diff(k->radius, was.radius) | Diff(k->height, was.height) |
              (static_cast<std::uint32_t>(k->direction) ^ static_cast<std::uint32_t>(was.direction))) == 0;
    }
    default: return SameParams(c->shapeParams(), was);
  }
}

bool Finite(const Bounds& b) {
  return std::isfinite(b.center.x) && std::isfinite(b.center.y) && std::isfinite(b.center.z) &&
         std::isfinite(b.extents.x) && std::isfinite(b.extents.y) && std::isfinite(b.extents.z);
}

// Clips the segment o + d t, t in [t0, t1], to box; false when it misses.
bool ClipRay(const Bounds& box, Vector3 o, Vector3 d, float& t0, float& t1) {
  // Each axis narrows the interval to the stretch between its two planes. With x from 2 to 4, o.x
  // = 0 and d.x = 1, an interval of 0 to 10 becomes 2 to 4. On a miss t0 and t1 may already have
  // been changed.
  Vector3 mn = box.min(), mx = box.max();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these planes never crosses them, so it either lies between them or misses;
    // dividing by d[i] here would give infinities or NaN.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < mn[i] || o[i] > mx[i]) return false;
      continue;
    }
    float a = (mn[i] - o[i]) / d[i], b = (mx[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
  hook_ = world_.AddHook(FramePhase::Physics, [this] { Step(); });
}

// The hook's lambda captures this, so it has to be gone before the object is.
PhysicsWorld::~PhysicsWorld() { world_.RemoveHook(hook_); }

// ---- Registration ----------------------------------------------------------

void PhysicsWorld::Add(Collider* c) {
  // Adding a collider that is already live in its slot changes nothing. After a Remove the slot is
  // no longer live, so the collider is given another one.
  if (c->proxy_ >= 0 && static_cast<std::size_t>(c->proxy_) < proxies_.size() &&
      proxies_[static_cast<std::size_t>(c->proxy_)].owner == c && hot_[static_cast<std::size_t>(c->proxy_)].live)
    return;
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    if (proxies_.size() >= SpatialGrid::kMaxId) {
      Debug::LogError("Physics: too many colliders");
      return;
    }
    slot = static_cast<std::uint32_t>(proxies_.size());
    proxies_.emplace_back();
    hot_.emplace_back();
  }
  Proxy& p = proxies_[slot];
  p = Proxy{};
  p.owner = c;
  p.seq = c->creationIndex();
  // A number unique to this registration. Pairs store it, so EndPairs can tell a slot's present
  // tenant from an earlier one.
  p.gen = ++gen_;
  // Makes the first Sync build the shape, look up the body and mark the slot as moved, whatever
  // the stamps say. Until then there is no usable box.
  p.fresh = true;
  hot_[slot] = Hot{};
  hot_[slot].live = true;
  // Recycled slots arrive in no particular order, so the insertion point is searched for. The same
  // position is used in watch_, which must stay aligned with liveSlots_ because Remove finds the
  // watch entry by that offset.
  const auto at = std::lower_bound(liveSlots_.begin(), liveSlots_.end(), slot) - liveSlots_.begin();
  liveSlots_.insert(liveSlots_.begin() + at, slot);
  Watch w;
  w.transform = c->transform();
  w.owner = c;
  w.object = c->gameObject();
  w.slot = slot;
  w.fields = FieldsOf(c);
  watch_.insert(watch_.begin() + at, w);
  c->proxy_ = static_cast<int>(slot);
  ++live_;
}

void PhysicsWorld::Remove(Collider* c) {
  if (c->proxy_ < 0) return;
  auto slot = static_cast<std::uint32_t>(c->proxy_);
  if (slot >= proxies_.size()) return;
  Proxy& p = proxies_[slot];
  if (p.owner != c || !hot_[slot].live) return;
  RemoveFromGrid(slot);
  hot_[slot].live = false;
  if (auto it = std::lower_bound(liveSlots_.begin(), liveSlots_.end(), slot); it != liveSlots_.end() && *it == slot) {
    watch_.erase(watch_.begin() + (it - liveSlots_.begin()));
    liveSlots_.erase(it);
  }
  occupiedDirty_ = true;
  p.bodyRef.reset();
  // The slot is parked rather than freed, because pairs still refer to it. The next Step ends
  // those pairs and only then lets Add reuse the slot. No exit is sent from here.
  pendingFree_.push_back(slot);
  --live_;
  // proxy_ keeps the slot so a destroy right after can still find its contacts.
}

void PhysicsWorld::Destroyed(Collider* c) {
  if (c->proxy_ < 0) return;
  auto slot = static_cast<std::uint32_t>(c->proxy_);
  c->proxy_ = -1;
  if (slot >= proxies_.size() || proxies_[slot].owner != c) return;
  if (hot_[slot].live) Remove(c);
  // A copy, since ErasePair removes keys from the very list being walked.
  std::vector<std::uint64_t> keys = proxies_[slot].pairs;
  std::vector<Event> exits;
  for (std::uint64_t key : keys) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) continue;
    if (it->second.trigger) exits.push_back(ExitOf(it->second));
    ErasePair(key);
  }
  // Callbacks run only after the loop, when the pairs are already erased, so game code cannot
  // disturb the walk over them.
  if (!exits.empty() && !world_.hasQuit()) Deliver(exits, c);
}

// ---- Step ------------------------------------------------------------------

void PhysicsWorld::Step() {
  if (world_.hasQuit()) return;
  // Written as a negation so that a NaN delta is rejected along with zero and negative ones. A
  // skipped frame leaves moved_ and pendingFree_ waiting for the next real step.
  if (!(world_.time().deltaTime > 0)) return;
  ++step_;
  std::vector<std::uint32_t> freeing;
  // Takes only the slots released before this step. Those released by the callbacks at the end
  // wait for the next one, when EndPairs can deal with their pairs.
  freeing.swap(pendingFree_);
  stats_.candidates = 0;
  stats_.narrowTests = 0;
  events_.clear();

  Sync();
  stats_.moved = static_cast<int>(moved_.size());
  // FindPairs must run before EndPairs: it stamps the pairs that still touch, and EndPairs ends
  // the re-tested ones left without a stamp. The inMoved flags are read by both and so are cleared
  // afterwards.
  FindPairs();
  EndPairs();
  for (std::uint32_t i : moved_) hot_[i].inMoved = false;
  moved_.clear();
  for (std::uint32_t s : freeing) {
    proxies_[s].pairs.clear();
    free_.push_back(s);
  }

  stats_.colliders = live_;
  stats_.contacts = static_cast<int>(pairs_.size());
  stats_.enters = stats_.exits = 0;
  for (const Event& e : events_) (e.type == EventType::TriggerExit ? stats_.exits : stats_.enters)++;

  std::vector<Event> events;
  // Callbacks run from a local list, so the member is not being iterated while game code is free
  // to call back into this world.
  events.swap(events_);
  // Exits come before enters, then events follow the creation index of the older collider and then
  // the younger. Enters for (3, 7) and (2, 9) with an exit for (5, 6) are delivered as (5, 6), (2,
  // 9), (3, 7).
  std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
    bool xe = x.type == EventType::TriggerExit, ye = y.type == EventType::TriggerExit;
    if (xe != ye) return xe;
    if (x.seqA != y.seqA) return x.seqA < y.seqA;
    return x.seqB < y.seqB;
  });
  Deliver(events, nullptr);
}

void PhysicsWorld::SyncTransforms() { Sync(); }

void PhysicsWorld::Sync() {
  const std::uint64_t hierarchy = world_.hierarchyVersion();
  // Every collider that went through the last sync took its hierarchy and
  // body versions then: while neither moved, only what a collider holds itself
  // can have changed.
  const bool versionsStill = hierarchy == syncedHierarchy_ && bodyEpoch_ == syncedBodyEpoch_;
  syncedHierarchy_ = hierarchy;
  syncedBodyEpoch_ = bodyEpoch_;
  // Only the live slots, in slot order (the order the moved ones are re-tested in).
  const std::size_t n = watch_.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The objects live all over the heap; ask for the ones a few slots ahead
    // so their loads overlap instead of queueing.
    if (k + kPrefetch < n) {
      const Watch& ahead = watch_[k + kPrefetch];
      __builtin_prefetch(ahead.transform);
      __builtin_prefetch(ahead.owner);
      __builtin_prefetch(ahead.object);
    }
    Watch& w = watch_[k];
    Collider* c = w.owner;
    Transform* t = w.transform;
    // Read once before the comparison and stored below together with the shape made from it.
    const std::uint32_t stamp = t->changeStamp();
    // The common case, a collider that stood still: nothing below would change.
    if (versionsStill && w.settled && stamp == w.stamp && SameFields(w.fields, c, w.params) &&
        SafeLayer(w.object->layer) == w.layer && c->isTrigger == w.trigger)
      continue;
    const std::uint32_t i = w.slot;
    Hot& h = hot_[i];
    Proxy& p = proxies_[i];
    // The stamp is a sum along the parent chain, so a re-parent could leave it
    // as it was: while the hierarchy stands still the chain is known to be the
    // same, otherwise it is compared.
    bool chainChanged = false;
    if (p.fresh || hierarchy != p.hierarchy) {
      // The hierarchy version is world-wide, so an unrelated re-parent also leads here; comparing
      // the chain keeps colliders whose ancestors are the same from being rebuilt.
      const std::uint64_t chain = ChainOf(t);
      chainChanged = chain != p.chain;
      p.chain = chain;
      p.hierarchy = hierarchy;
    }
    ShapeParams sp = c->shapeParams();
    const bool shapeChanged = p.fresh || chainChanged || stamp != w.stamp || !SameParams(sp, w.params);
    bool rulesChanged = p.fresh;
    auto layer = static_cast<std::uint8_t>(SafeLayer(w.object->layer));
    if (layer != h.layer || c->isTrigger != h.trigger) {
      h.layer = layer;
      h.trigger = c->isTrigger;
      rulesChanged = true;
    }
    if (p.fresh || p.bodyEpoch != bodyEpoch_ || chainChanged) {
      p.bodyEpoch = bodyEpoch_;
      // The search up the parents is repeated only when the body epoch or the collider's own chain
      // changed. The raw pointer in hot_ serves the quick pair rules, and bodyRef is the handle
      // that pairs and events copy.
      Rigidbody* rb = c->GetComponentInParent<Rigidbody>();
      if (rb != h.body || p.fresh) {
        h.body = rb;
        p.bodyRef = Ref<Rigidbody>(rb);
        rulesChanged = true;
      }
    }
    if (shapeChanged) {
      w.stamp = stamp;
      w.params = sp;
      p.shape = geom::MakeShape(sp, *t);
      h.box = geom::ShapeBounds(p.shape);
      // Needs the box set just above, since the cell range is computed from it.
      UpdateGrid(i);
      occupiedDirty_ = true;
    }
    // A change of layer, trigger flag or body also marks the slot, because it can start or end a
    // contact without any movement. Marks made by a query between steps stay in moved_ until the
    // next Step uses them.
    if (shapeChanged || rulesChanged) MarkMoved(i);
    p.fresh = false;
    w.layer = h.layer;
    w.trigger = h.trigger;
    w.settled = true;
  }
}

// The union of the boxes, for the queries: it only moves when a box does, or
// one comes or goes, and is only needed when something asks.
void PhysicsWorld::UpdateOccupied() {
  // Cleared by a rebuild and set again when a box changes or a collider is removed, so several
  // queries in a row share one pass over the live slots.
  if (!occupiedDirty_) return;
  occupiedDirty_ = false;
  anyOccupied_ = false;
  Vector3 mn, mx;
  for (const std::uint32_t i : liveSlots_) {
    const Hot& h = hot_[i];
    // One infinite or NaN box would spoil the union for every other collider.
    if (!Finite(h.box)) continue;
    // The first finite box seeds the corners; starting from default-made vectors would stretch the
    // union to a point that no collider need occupy.
    if (!anyOccupied_) {
      mn = h.box.min();
      mx = h.box.max();
      anyOccupied_ = true;
    } else {
      mn = Vector3::Min(mn, h.box.min());
      mx = Vector3::Max(mx, h.box.max());
    }
  }
  if (anyOccupied_) occupied_ = Bounds::FromMinMax(mn, mx);
}

void PhysicsWorld::UpdateGrid(std::uint32_t i) {
  if (mode_ == BroadPhase::AllPairs) return;
  Proxy& p = proxies_[i];
  Hot& h = hot_[i];
  CellRange r = grid_.RangeOf(h.box);
  // A range of 64 cells still goes into the grid, while one of 65 goes to big_, which FindPairs
  // and the queries check separately.
  bool big = r.count() > kMaxCellsPerProxy;
  if (p.inGrid) {
    // Moving within the same cells needs no grid work; the exact box lives in hot_, not in the
    // grid.
    if (!big && !h.big && r == h.cells) return;
    // Has to come before h.cells and h.big are overwritten, because removal uses the old values to
    // find where the slot was stored.
    RemoveFromGrid(i);
  }
  h.cells = r;
  h.big = big;
  if (big)
    big_.push_back(i);
  else
    grid_.Insert(i, r);
  p.inGrid = true;
}

void PhysicsWorld::RemoveFromGrid(std::uint32_t i) {
  Proxy& p = proxies_[i];
  if (!p.inGrid) return;
  if (hot_[i].big) {
    // The last entry fills the gap, so the order of big_ is not kept and must not be relied on.
    auto it = std::find(big_.begin(), big_.end(), i);
    if (it != big_.end()) {
      *it = big_.back();
      big_.pop_back();
    }
  } else {
    grid_.Remove(i, hot_[i].cells);
  }
  p.inGrid = false;
}

void PhysicsWorld::MarkMoved(std::uint32_t i) {
  Hot& h = hot_[i];
  // A slot appears in moved_ at most once, even when several syncs or a layer rule change mark it
  // before the step.
  if (h.inMoved) return;
  h.inMoved = true;
  h.movedOrder = static_cast<std::uint32_t>(moved_.size());
  moved_.push_back(i);
}

void PhysicsWorld::FindPairs() {
  const auto n = static_cast<std::uint32_t>(proxies_.size());
  for (std::size_t k = 0; k < moved_.size(); ++k) {
    const std::uint32_t i = moved_[k];
    Hot& p = hot_[i];
    if (!p.live) continue;
    const std::uint32_t mark = ++mark_;
    // Marking the slot itself first keeps it from being paired with itself. The same mark drops a
    // neighbour met again in another shared cell.
    p.mark = mark;
    auto visit = [&](std::uint32_t j) {
      Hot& q = hot_[j];
      if (q.mark == mark) return;
      q.mark = mark;
      if (!q.live) return;
      // A pair of two moved proxies is tested once, by the one marked first.
      if (q.inMoved && q.movedOrder < p.movedOrder) return;
      // Cheap rules first: no body on either side, one body, ignored layers.
      if (!p.body && !q.body) return;
      // Colliders under one body form a compound and never touch each other.
      if (p.body == q.body) return;
      if (ignore_[p.layer] & (1u << q.layer)) return;
      ++stats_.candidates;
      if (!p.box.Intersects(q.box)) return;
      Consider(i, j);
    };
    // An oversized slot has no cells of its own to search, so it is tested against every slot. A
    // normal one searches its cells and then big_, whose members are not in the grid.
    if (mode_ == BroadPhase::AllPairs || p.big) {
      for (std::uint32_t j = 0; j < n; ++j) visit(j);
    } else {
      grid_.ForEach(p.cells, visit);
      for (std::uint32_t j : big_) visit(j);
    }
  }
}

// A pair whose bounds meet and whose rules allow a contact.
void PhysicsWorld::Consider(std::uint32_t i, std::uint32_t j) {
  Proxy& p = proxies_[i];
  Proxy& q = proxies_[j];
  const bool trigger = hot_[i].trigger || hot_[j].trigger;
  ++stats_.narrowTests;
  geom::Contact contact;
  // Trigger events carry no contact data, so the work of computing it is skipped for them.
  if (!geom::Overlap(p.shape, q.shape, trigger ? nullptr : &contact)) return;

  // Order the pair by creation so events come out the same whatever moved.
  std::uint32_t ia = i, ib = j;
  if (q.seq < p.seq) {
    std::swap(ia, ib);
    // Overlap's normal points towards its first shape, so swapping the order means flipping it.
    // With seq 9 for i and 4 for j, j becomes A and the normal then points towards j.
    contact.normal = -contact.normal;
  }
  Proxy& A = proxies_[ia];
  Proxy& B = proxies_[ib];
  const std::uint64_t key = PairKey(i, j);
  auto [it, inserted] = pairs_.try_emplace(key);
  Pair& pr = it->second;
  if (!inserted && pr.trigger != trigger) {
    // The pair changed kind (a trigger flag flipped): the old contact ends.
    if (pr.trigger) events_.push_back(ExitOf(pr));
    // Handled from here on as a new pair, with a new enter event. The key is already in both
    // slots' lists, so it is not pushed again. A former collision ends without an event.
    inserted = true;
  } else if (inserted) {
    A.pairs.push_back(key);
    B.pairs.push_back(key);
  }
  if (inserted) {
    pr.p = ia;
    pr.q = ib;
    pr.genP = A.gen;
    pr.genQ = B.gen;
    pr.a = Ref<Collider>(A.owner);
    pr.b = Ref<Collider>(B.owner);
    pr.bodyA = A.bodyRef;
    pr.bodyB = B.bodyRef;
    pr.trigger = trigger;
    pr.announced[0] = pr.announced[1] = false;
    Event e{trigger ? EventType::TriggerEnter : EventType::CollisionEnter,
            pr.a,
            pr.b,
            pr.bodyA,
            pr.bodyB,
            contact,
            A.seq,
            B.seq,
            key};
    events_.push_back(std::move(e));
  } else {
    // A collider that changed body while still touching keeps its pair and gets no second enter;
    // only the stored body handles are renewed.
    if (pr.bodyA.get() != hot_[ia].body) pr.bodyA = A.bodyRef;
    if (pr.bodyB.get() != hot_[ib].body) pr.bodyB = B.bodyRef;
  }
  pr.seen = step_;
}

void PhysicsWorld::EndPairs() {
  // Keys are collected first because erasing inside the loop would invalidate the iterator it
  // stands on.
  std::vector<std::uint64_t> ended;
  for (auto& [key, pr] : pairs_) {
    if (pr.seen == step_) continue;
    const Hot& p = hot_[pr.p];
    const Hot& q = hot_[pr.q];
    // Either side may have been removed, or its slot may since have been given to another
    // collider, which the gen numbers reveal.
    bool gone = !p.live || !q.live || proxies_[pr.p].gen != pr.genP || proxies_[pr.q].gen != pr.genQ;
    // Pairs where neither side changed are still in contact and were not re-tested.
    if (!gone && !p.inMoved && !q.inMoved) continue;
    if (pr.trigger) events_.push_back(ExitOf(pr));
    ended.push_back(key);
  }
  for (std::uint64_t key : ended) ErasePair(key);
}

void PhysicsWorld::ErasePair(std::uint64_t key) {
  auto it = pairs_.find(key);
  if (it == pairs_.end()) return;
  auto drop = [key](std::vector<std::uint64_t>& v) {
    auto f = std::find(v.begin(), v.end(), key);
    if (f != v.end()) {
      *f = v.back();
      v.pop_back();
    }
  };
  // Both slots' key lists must lose the key before the pair itself goes, because the slot numbers
  // are read from that pair.
  drop(proxies_[it->second.p].pairs);
  drop(proxies_[it->second.q].pairs);
  pairs_.erase(it);
}

PhysicsWorld::Event PhysicsWorld::ExitOf(const Pair& pr) const {
  // Must be called before ErasePair, as it copies from the pair. The key is left at 0 because
  // Deliver does not look exits up in pairs_.
  Event e{EventType::TriggerExit, pr.a, pr.b, pr.bodyA, pr.bodyB, {}, proxies_[pr.p].seq, proxies_[pr.q].seq, 0};
  e.toSide[0] = pr.announced[0];
  e.toSide[1] = pr.announced[1];
  return e;
}

// ---- Delivery --------------------------------------------------------------

void PhysicsWorld::Deliver(std::vector<Event>& events, const Collider* onlyOtherSideOf) {
  for (const Event& e : events) {
    for (bool sideA : {true, false}) {
      const int side = sideA ? 0 : 1;
      if (e.type == EventType::TriggerExit) {
        // A side hears an exit only if it was offered the matching enter, so a pair that ended
        // before its enter was delivered stays silent.
        if (!e.toSide[side]) continue;
      } else {
        // The contact may have ended already (a collider destroyed by an earlier callback).
        auto it = pairs_.find(e.key);
        // The handles are compared as well as the key, since the key is built from slots and could
        // by now name a pair of other colliders.
        if (it == pairs_.end() || it->second.a != e.a || it->second.b != e.b) continue;
        // Set before the callback runs, so if that callback destroys a collider, the exit built
        // from this pair already counts the side as told.
        it->second.announced[side] = true;
      }
      if (onlyOtherSideOf) {
        // A destroyed collider's exits: only a still-enabled other side hears them.
        const Collider* self = sideA ? e.a.get() : e.b.get();
        if (!self || self == onlyOtherSideOf || self->proxy_ < 0 || !hot_[static_cast<std::size_t>(self->proxy_)].live)
          continue;
      }
      DeliverSide(e, sideA);
    }
  }
}

void PhysicsWorld::DeliverSide(const Event& e, bool sideA) {
  const Ref<Collider>& self = sideA ? e.a : e.b;
  const Ref<Collider>& other = sideA ? e.b : e.a;
  const Ref<Rigidbody>& selfBody = sideA ? e.bodyA : e.bodyB;
  const Ref<Rigidbody>& otherBody = sideA ? e.bodyB : e.bodyA;
  Collider* s = self.get();
  if (!s || !other) return;

  GameObject* targets[2] = {s->gameObject(), nullptr};
  // The body's object is added only when it differs from the collider's own, otherwise its
  // components would be called twice.
  if (Rigidbody* rb = selfBody.get())
    if (rb->gameObject() != targets[0]) targets[1] = rb->gameObject();

  std::vector<Ref<Component>> comps;
  for (GameObject* g : targets) {
    if (!g) continue;
    comps.clear();
    // Handles to the components are gathered before any is called, because a callback may add or
    // remove components and so change the list being read.
    for (auto& c : g->components())
      if (c.get() != g->transform() && c->awoken() && c->IsAlive()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
      Component* comp = ref.get();
      Collider* me = self.get();
      Collider* o = other.get();
      // Looked up again for each component, as the previous callback may have destroyed either
      // collider.
      if (!me || !o) return;
      if (!comp || !comp->gameObject()->activeInHierarchy()) continue;
      switch (e.type) {
        case EventType::TriggerEnter: world_.Guard("OnTriggerEnter", [&] { comp->OnTriggerEnter(o); }); break;
        case EventType::TriggerExit: world_.Guard("OnTriggerExit", [&] { comp->OnTriggerExit(o); }); break;
        case EventType::CollisionEnter: {
          Collision col;
          col.collider = o;
          col.gameObject = o->gameObject();
          col.transform = o->transform();
          col.rigidbody = otherBody.get();
          // Each side receives a normal pointing towards itself: the stored one points towards A,
          // so B gets it reversed. Depth is passed as a negative separation, so 0.1 of overlap
          // becomes -0.1.
          Vector3 n = sideA ? e.contact.normal : -e.contact.normal;
          col.contacts.push_back(ContactPoint{e.contact.point, n, me, o, -e.contact.depth});
          world_.Guard("OnCollisionEnter", [&] { comp->OnCollisionEnter(col); });
          break;
        }
      }
    }
  }
}

// ---- Queries ---------------------------------------------------------------

bool PhysicsWorld::Accept(std::uint32_t i, int layerMask, QueryTriggerInteraction q) const {
  const Hot& p = hot_[i];
  if (!p.live) return false;
  // Shifting as unsigned keeps bit 31 well defined. With the default ray mask ~4, layer 2 finds a
  // 0 bit and is rejected.
  if (!((static_cast<unsigned>(layerMask) >> p.layer) & 1u)) return false;
  if (p.trigger) {
    bool hit = q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    if (!hit) return false;
  }
  return true;
}

template <typename Fn>
void PhysicsWorld::ForEachNear(const Bounds& box, Fn&& fn) {
  const std::uint32_t mark = ++mark_;
  auto visit = [&](std::uint32_t j) {
    Hot& q = hot_[j];
    if (q.mark == mark) return;
    q.mark = mark;
    if (q.live && q.box.Intersects(box)) fn(j);
  };
  CellRange r = grid_.RangeOf(box);
  // A wide box would visit more cells than there are colliders, so a plain scan takes over. With
  // 100 live colliders, 29 cells (116) still use the grid and 30 (120) do not.
  if (mode_ == BroadPhase::AllPairs || r.count() * 4 > live_ + 16) {
    for (std::uint32_t j = 0; j < proxies_.size(); ++j) visit(j);
    return;
  }
  grid_.ForEach(r, visit);
  for (std::uint32_t j : big_) visit(j);
}

// Visits the proxies whose cells the ray crosses, near cells first. When
// stopAt is given, stops once the ray enters cells beyond *stopAt.
template <typename Fn>
void PhysicsWorld::ForEachAlongRay(Vector3 o, Vector3 d, float maxD, const float* stopAt, Fn&& fn) {
  UpdateOccupied();
  if (!anyOccupied_) return;
  float t0 = 0, t1 = maxD;
  // Cutting the ray to the occupied box also turns an infinite maxDistance into a finite t1, which
  // the cell count and the walk below depend on.
  if (!ClipRay(occupied_, o, d, t0, t1)) return;
  const std::uint32_t mark = ++mark_;
  auto visit = [&](std::uint32_t j) {
    Hot& q = hot_[j];
    if (q.mark == mark) return;
    q.mark = mark;
    if (q.live) fn(j);
  };
  // These are in no cell, so they are visited up front. A hit among them can also lower *stopAt
  // before the walk starts.
  for (std::uint32_t j : big_) visit(j);
  Vector3 p0 = o + d * t0, p1 = o + d * t1;
  std::int64_t cells = 1;
  int cell[3] = {0, 0, 0}, last[3] = {0, 0, 0};
  for (int i : {0, 2}) {
    cell[i] = grid_.CellOf(p0[i]);
    last[i] = grid_.CellOf(p1[i]);
    // Each step crosses one x or z boundary, so this is the number of columns on the path. With 10
    // live colliders, more than 104 columns switches to the full scan.
    cells += std::abs(static_cast<std::int64_t>(last[i]) - cell[i]);
  }
  if (mode_ == BroadPhase::AllPairs || cells > 4 * static_cast<std::int64_t>(live_) + 64) {
    for (std::uint32_t j = 0; j < proxies_.size(); ++j) visit(j);
    return;
  }
  const float cs = grid_.cellSize();
  int stepDir[3];
  float tMax[3], tDelta[3];
  for (int i = 0; i < 3; ++i) {
    if (i == 1) {  // columns: height is not walked
      stepDir[i] = 0;
      tMax[i] = kInf;
      tDelta[i] = kInf;
    } else if (d[i] > 1e-12f) {
      stepDir[i] = 1;
      // tMax is the distance along the ray to the next boundary on this axis and tDelta the
      // distance between boundaries. With cell size 4, start x = 1 in cell 0, d.x = 0.5 and t0 =
      // 0, the crossings are at 6, 14, 22.
      tMax[i] = t0 + ((cell[i] + 1) * cs - p0[i]) / d[i];
      tDelta[i] = cs / d[i];
    } else if (d[i] < -1e-12f) {
      stepDir[i] = -1;
      // Going down, the next boundary is the cell's lower edge, hence cell[i] and not cell[i] + 1.
      tMax[i] = t0 + (cell[i] * cs - p0[i]) / d[i];
      tDelta[i] = -cs / d[i];
    } else {
      stepDir[i] = 0;
      tMax[i] = kInf;
      tDelta[i] = kInf;
    }
  }
  float tEnter = t0;
  // The counter bounds the walk even if rounding makes it miss the expected last cell.
  for (std::int64_t guard = 0; guard <= cells + 3; ++guard) {
    // Strictly less, so a cell entered exactly at the best distance is still searched and the tie
    // rule on creation order can apply.
    if (stopAt && *stopAt < tEnter) break;
    grid_.ForEachInCell(cell[0], cell[2], visit);
    int axis = tMax[0] < tMax[2] ? 0 : 2;
    // Also ends the walk for a vertical ray, where both tMax values are infinite after its single
    // column.
    if (!(tMax[axis] <= t1)) break;
    tEnter = tMax[axis];
    cell[axis] += stepDir[axis];
    tMax[axis] += tDelta[axis];
  }
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction q, RaycastHit* hit) {
  float len = direction.magnitude();
  // The negated tests reject NaN too. The direction need not be unit length, because it is
  // normalised below and distances are in world units.
  if (!(len > 1e-12f) || !(maxDistance >= 0)) return false;
  if (autoSyncTransforms) Sync();
  Vector3 d = direction / len;
  float best = kInf;
  std::uint64_t bestSeq = 0;
  RaycastHit h;
  ForEachAlongRay(origin, d, maxDistance, &best, [&](std::uint32_t j) {
    const Proxy& p = proxies_[j];
    if (!Accept(j, layerMask, q)) return;
    float t;
    Vector3 n;
    if (!geom::Raycast(p.shape, origin, d, maxDistance, t, n)) return;
    // Candidates arrive in grid order, so equal distances are settled by the lower creation index
    // to keep the answer independent of it.
    if (t < best || (t == best && p.seq < bestSeq)) {
      best = t;
      bestSeq = p.seq;
      h = RaycastHit{origin + d * t, n, t, p.owner};
    }
  });
  if (!h.collider) return false;
  // On a miss the function has already returned, leaving the caller's hit as it was.
  if (hit) *hit = h;
  return true;
}

void PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                              QueryTriggerInteraction q, std::vector<RaycastHit>& out) {
  out.clear();
  float len = direction.magnitude();
  if (!(len > 1e-12f) || !(maxDistance >= 0)) return;
  if (autoSyncTransforms) Sync();
  Vector3 d = direction / len;
  std::vector<std::pair<std::uint64_t, RaycastHit>> hits;
  // No stop distance is given, so the walk covers the whole clipped ray instead of ending at the
  // nearest hit.
  ForEachAlongRay(origin, d, maxDistance, nullptr, [&](std::uint32_t j) {
    const Proxy& p = proxies_[j];
    if (!Accept(j, layerMask, q)) return;
    float t;
    Vector3 n;
    if (geom::Raycast(p.shape, origin, d, maxDistance, t, n))
      hits.push_back({p.seq, RaycastHit{origin + d * t, n, t, p.owner}});
  });
  std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) {
    return x.second.distance != y.second.distance ? x.second.distance < y.second.distance : x.first < y.first;
  });
  for (auto& h : hits) out.push_back(h.second);
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                              QueryTriggerInteraction q, RaycastHit* hit) {
  float len = direction.magnitude();
  if (!(len > 1e-12f) || !(maxDistance >= 0) || !std::isfinite(radius)) return false;
  if (autoSyncTransforms) Sync();
  UpdateOccupied();
  if (!anyOccupied_) return false;
  radius = std::fabs(radius);
  Vector3 d = direction / len;
  Vector3 r{radius, radius, radius};
  // The swept volume, cut to where colliders are.
  Bounds grown = Bounds{occupied_.center, occupied_.extents + r};
  float t0 = 0, t1 = maxDistance;
  if (!ClipRay(grown, origin, d, t0, t1)) return false;
  // One box around the whole clipped path, widened by the radius. A long diagonal cast therefore
  // gathers many candidates, and the exact test sorts them out.
  Bounds swept = Bounds::FromMinMax(Vector3::Min(origin + d * t0, origin + d * t1) - r,
                                    Vector3::Max(origin + d * t0, origin + d * t1) + r);
  float best = kInf;
  std::uint64_t bestSeq = 0;
  RaycastHit h;
  ForEachNear(swept, [&](std::uint32_t j) {
    const Proxy& p = proxies_[j];
    if (!Accept(j, layerMask, q)) return;
    float t;
    Vector3 n, point;
    // Uses the original origin and maxDistance, not the clipped interval, so t stays measured from
    // where the caller started.
    if (!geom::SphereCast(p.shape, origin, radius, d, maxDistance, t, n, point)) return;
    if (t < best || (t == best && p.seq < bestSeq)) {
      best = t;
      bestSeq = p.seq;
      h = RaycastHit{point, n, t, p.owner};
    }
  });
  if (!h.collider) return false;
  if (hit) *hit = h;
  return true;
}

void PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q,
                                 std::vector<Collider*>& out) {
  out.clear();
  // A non-finite centre or radius gives an empty result; the list was cleared first, so no earlier
  // content remains in it.
  if (!std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
    return;
  if (autoSyncTransforms) Sync();
  geom::Shape sphere = geom::MakeSphere(center, radius);
  std::vector<std::pair<std::uint64_t, Collider*>> found;
  ForEachNear(geom::ShapeBounds(sphere), [&](std::uint32_t j) {
    const Proxy& p = proxies_[j];
    if (Accept(j, layerMask, q) && geom::Overlap(sphere, p.shape)) found.push_back({p.seq, p.owner});
  });
  // Pairs compare by creation index first, which gives the promised order whatever order the grid
  // visited them in.
  std::sort(found.begin(), found.end());
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.second);
}

// ---- Settings --------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Debug::LogError("Physics::IgnoreLayerCollision: layers must be in 0..31");
    return;
  }
  std::uint32_t before = ignore_[a];
  if (ignore) {
    // The matrix is kept symmetric, because FindPairs reads just one row. Ignoring 8 and 9 sets
    // bit 9 in row 8 and bit 8 in row 9.
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
  // Symmetry also makes row a enough to detect a change, so repeating a setting does not cause a
  // full re-test.
  if (before == ignore_[a]) return;
  // Every pair may change: re-test them all at the next step.
  for (std::uint32_t i = 0; i < proxies_.size(); ++i)
    if (hot_[i].live) MarkMoved(i);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (ignore_[a] >> b) & 1u;
}

void PhysicsWorld::SetBroadPhase(BroadPhase mode) {
  if (mode == mode_) return;
  grid_.Clear();
  big_.clear();
  // Without this reset UpdateGrid would try to remove slots from the emptied grid, or skip them as
  // already in place.
  for (auto& p : proxies_) p.inGrid = false;
  mode_ = mode;
  // mode_ must already be set, since UpdateGrid does nothing under AllPairs. Fresh slots have no
  // box yet and enter the grid at their first Sync.
  for (std::uint32_t i = 0; i < proxies_.size(); ++i)
    if (hot_[i].live && !proxies_[i].fresh) UpdateGrid(i);
}

void PhysicsWorld::SetCellSize(float size) {
  // Cell ranges stored under the old size mean nothing in the new grid, so each synced live slot
  // is placed again from its box.
  grid_ = SpatialGrid(size);
  big_.clear();
  for (auto& p : proxies_) p.inGrid = false;
  for (std::uint32_t i = 0; i < proxies_.size(); ++i)
    if (hot_[i].live && !proxies_[i].fresh) UpdateGrid(i);
}

}  // namespace cf
