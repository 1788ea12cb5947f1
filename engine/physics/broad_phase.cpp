/*
 * Files ids under hashed grid columns and finds them again by recomputing the same key. RangeOf
 * turns bounds into a column range, Insert writes one entry per column in it, and Remove must be
 * given that same range or entries stay behind. The table doubles once entries outnumber buckets;
 * ranges do not depend on its size, so they stay valid.
 */
#include "engine/physics/broad_phase.h"

#include <cmath>

namespace cf {

std::int64_t CellRange::count() const {
  if (empty()) return 0;
  return (static_cast<std::int64_t>(x1) - x0 + 1) * (static_cast<std::int64_t>(z1) - z0 + 1);
}

SpatialGrid::SpatialGrid(float cellSize)
    : cellSize_(cellSize > 1e-4f && std::isfinite(cellSize) ? cellSize : 4.0f), inv_(1.0f / cellSize_) {
  buckets_.resize(1024);
  // The mask works as a modulo because the bucket count is a power of two: 1024 here, and doubling
  // keeps it so.
  mask_ = buckets_.size() - 1;
}

int SpatialGrid::CellOf(float v) const {
  float c = std::floor(v * inv_);
  if (!(c == c)) return 0;  // NaN
  // Clamping happens while c is still a float, since casting an out-of-range float to int is
  // undefined.
  if (c < -kMaxCell) return -kMaxCell;
  if (c > kMaxCell) return kMaxCell;
  return static_cast<int>(c);
}

CellRange SpatialGrid::RangeOf(const Bounds& b) const {
  Vector3 mn = b.min(), mx = b.max();
  CellRange r{CellOf(mn.x), CellOf(mn.z), CellOf(mx.x), CellOf(mx.z)};
  // NaN extents collapse to one column.
  if (r.x1 < r.x0) r.x1 = r.x0;
  if (r.z1 < r.z0) r.z1 = r.z0;
  return r;
}

void SpatialGrid::Insert(std::uint32_t id, const CellRange& r) {
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) {
      std::uint64_t key = Key(x, z);
      buckets_[Slot(key)].push_back((key << kIdBits) | (id & kIdMask));
      ++entries_;
    }
  if (entries_ > buckets_.size()) Grow();
}

void SpatialGrid::Remove(std::uint32_t id, const CellRange& r) {
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) {
      std::uint64_t key = Key(x, z);
      std::uint64_t entry = (key << kIdBits) | (id & kIdMask);
      auto& bucket = buckets_[Slot(key)];
      for (std::size_t i = 0; i < bucket.size(); ++i)
        if (bucket[i] == entry) {
          // The last entry fills the hole, so removal does not keep bucket order.
          bucket[i] = bucket.back();
          bucket.pop_back();
          --entries_;
          break;
        }
    }
}

void SpatialGrid::Clear() {
  for (auto& b : buckets_) b.clear();
  entries_ = 0;
}

void SpatialGrid::Grow() {
  std::vector<std::vector<std::uint64_t>> old(buckets_.size() * 2);
  old.swap(buckets_);
  // Slot reads the mask, so it must match the doubled table before entries are rehashed.
  mask_ = buckets_.size() - 1;
  for (auto& bucket : old)
    for (std::uint64_t e : bucket) buckets_[Slot(e >> kIdBits)].push_back(e);
}

}  // namespace cf
