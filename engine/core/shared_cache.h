#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace cf {

// A process-wide cache of things that are the same for every run and never
// change once made (generated models, synthesised clips): every world shares
// them, and a worker thread may fill it too. Run state never goes here; that
// belongs to the world.
template <typename Key, typename Value>
class SharedCache {
 public:
  // The value under key, made the first time it is asked for. The making runs
  // outside the lock (it may ask the cache for other keys); if two threads
  // make one key at once, the first stored is kept and both get it.
  std::shared_ptr<Value> Get(const Key& key, const std::function<std::shared_ptr<Value>()>& make) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = map_.find(key);
      if (it != map_.end()) return it->second;
    }
    std::shared_ptr<Value> made = make();
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.try_emplace(key, std::move(made)).first->second;
  }

 private:
  std::mutex mutex_;
  std::map<Key, std::shared_ptr<Value>> map_;
};

}  // namespace cf
