#pragma once
// Tells a reader when values it read from the store may have moved: after the
// store took a write, failed one (a failed write is read back until it lands)
// or gave its place to another store. Reading the same keys again and again
// costs a lookup or a database query each; between writes they cannot change.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace cf {

class PrefStore;

class StoreReads {
 public:
  // True when nothing that changes a read happened since the last call that
  // answered false; false (and from now on measured from here) otherwise.
  bool Kept();

 private:
  std::weak_ptr<PrefStore> store_;
  std::uint64_t writes_ = 0, failed_ = 0;
  std::size_t pending_ = 0;
  bool known_ = false;
};

}  // namespace cf
