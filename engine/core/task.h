#pragma once
#include <exception>
#include <functional>
#include <memory>

#include "engine/core/coro.h"

namespace cf {

class Component;

// How a suspended frame task wants to be resumed.
enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until };

struct TaskState;

// A frame task: a coroutine that waits with co_await on NextFrame{},
// EndOfFrame{}, WaitForSeconds{s}, WaitForSecondsRealtime{s}, WaitUntil{fn},
// WaitWhile{fn} or another running Coroutine. Start it with
// Component::StartCoroutine; it is owned by that component.
class Task {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    double suspendedAt = 0;  // the clock the wait measures, when it began
    std::function<bool()> until;
    TaskState* state = nullptr;
    Task get_return_object() { return Task(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  Task(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

struct TaskState {
  Task::Handle handle;
  Component* owner = nullptr;
  long suspendedFrame = 0;
  bool running = false;
  bool done = false;
  bool cancelled = false;
};

// Handle to a started task; reads as finished once it ends or is stopped.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
  bool finished() const { return !state_ || state_->done || state_->cancelled; }
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<TaskState>& state() const { return state_; }

 private:
  std::shared_ptr<TaskState> state_;
};

namespace detail {
void SuspendFor(Task::Handle h, WaitKind kind, double seconds, std::function<bool()> until);
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const { detail::SuspendFor(h, WaitKind::NextFrame, 0, {}); }
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const { detail::SuspendFor(h, WaitKind::EndOfFrame, 0, {}); }
  void await_resume() const noexcept {}
};
// Game time: stops while the time scale is 0.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const { detail::SuspendFor(h, WaitKind::GameSeconds, seconds, {}); }
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const { detail::SuspendFor(h, WaitKind::RealSeconds, seconds, {}); }
  void await_resume() const noexcept {}
};
// Checked once per frame after Update.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return false; }
  void await_suspend(Task::Handle h) const { detail::SuspendFor(h, WaitKind::Until, 0, predicate); }
  void await_resume() const noexcept {}
};
struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const { return false; }
  void await_suspend(Task::Handle h) const {
    auto p = predicate;
    detail::SuspendFor(h, WaitKind::Until, 0, [p] { return !p(); });
  }
  void await_resume() const noexcept {}
};

// co_await on a started coroutine waits until it finishes.
inline WaitUntil operator co_await(const Coroutine& c) {
  return WaitUntil{[c] { return c.finished(); }};
}

}  // namespace cf
