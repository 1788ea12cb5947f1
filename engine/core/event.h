#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cf {

// A listener handle: keep it to remove a lambda later.
using ListenerId = std::uint64_t;

// Multicast event. Invoke walks a snapshot, so listeners may add or remove
// listeners (or clear the event) while it runs; a listener removed during an
// Invoke that has not been reached yet is skipped.
template <typename... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  ListenerId AddListener(Fn fn) {
    auto e = std::make_shared<Entry>(Entry{next_++, std::move(fn), true});
    entries_.push_back(e);
    return e->id;
  }
  // Removes the listener with this id; returns whether it was found.
  bool RemoveListener(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->alive = false;
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }
  void RemoveAllListeners() {
    for (auto& e : entries_) e->alive = false;
    entries_.clear();
  }
  void Invoke(Args... args) {
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (e->alive && e->fn) e->fn(args...);
  }
  std::size_t GetListenerCount() const { return entries_.size(); }

 private:
  struct Entry {
    ListenerId id;
    Fn fn;
    bool alive;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  ListenerId next_ = 1;
};

}  // namespace cf
