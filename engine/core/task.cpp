/*
 * Logs exceptions that escape a frame task and passes a suspending task's handle and wait to the
 * current world.
 */
#include "engine/core/task.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace cf {

void Task::promise_type::unhandled_exception() {
  // Rethrown so the handlers can tell its type.
  try {
    throw;
  } catch (const std::exception& e) {
    LogCallbackError("frame task", e.what());
  } catch (...) {
    LogCallbackError("frame task", "unknown exception");
  }
}

namespace detail {
void SuspendFor(Task::Handle h, WaitKind kind, double seconds, std::function<bool()> until) {
  World::Current().SuspendTask(h, kind, seconds, std::move(until));
}
}  // namespace detail

}  // namespace cf
