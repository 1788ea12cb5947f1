#pragma once
// A uniform grid of columns over x and z (a map is wide and low, so cells in
// height would only multiply the cells each collider sits in; the bounds test
// sorts out height). Stored as a spatial hash, so the world has no fixed
// extent. Each entry sits in every column its bounds touch; entries are moved
// only when their column range changes.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace cf {

// Columns x0..x1 by z0..z1, inclusive.
struct CellRange {
  int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
  bool operator==(const CellRange&) const = default;
  bool empty() const { return x1 < x0; }
  // Number of columns, saturating well above anything worth walking.
  std::int64_t count() const;
};

class SpatialGrid {
 public:
  explicit SpatialGrid(float cellSize = 4.0f);

  float cellSize() const { return cellSize_; }
  // Columns touched by b. Non-finite or huge coordinates are clamped, never undefined.
  CellRange RangeOf(const Bounds& b) const;
  int CellOf(float v) const;

  // Ids up to kMaxId; the physics world never gets near it.
  void Insert(std::uint32_t id, const CellRange& r);
  void Remove(std::uint32_t id, const CellRange& r);
  void Clear();
  std::size_t entryCount() const { return entries_; }

  // Calls fn(id) for each entry in each column of r; an id appears once per shared column.
  template <typename Fn>
  void ForEach(const CellRange& r, Fn&& fn) const {
    for (int x = r.x0; x <= r.x1; ++x)
      for (int z = r.z0; z <= r.z1; ++z) ForEachInCell(x, z, fn);
  }
  template <typename Fn>
  void ForEachInCell(int x, int z, Fn&& fn) const {
    std::uint64_t key = Key(x, z);
    for (std::uint64_t e : buckets_[Slot(key)])
      if ((e >> kIdBits) == key) fn(static_cast<std::uint32_t>(e & kIdMask));
  }

  static constexpr int kMaxCell = (1 << 20) - 1;
  static constexpr int kIdBits = 22;
  static constexpr std::uint32_t kMaxId = (1u << kIdBits) - 1;

 private:
  static constexpr std::uint64_t kIdMask = (std::uint64_t(1) << kIdBits) - 1;
  // An entry is its column key (21 bits a side) above its id, in one word.
  static std::uint64_t Key(int x, int z) {
    auto u = [](int v) { return static_cast<std::uint64_t>(v + kMaxCell + 1) & 0x1fffff; };
    return u(x) | (u(z) << 21);
  }
  std::size_t Slot(std::uint64_t key) const {
    key *= 0x9e3779b97f4a7c15ull;
    key ^= key >> 29;
    return static_cast<std::size_t>(key & mask_);
  }
  void Grow();

  float cellSize_;
  float inv_;
  std::vector<std::vector<std::uint64_t>> buckets_;
  std::size_t mask_ = 0;
  std::size_t entries_ = 0;
};

}  // namespace cf
