/*
 * Passes a component's requests on to its game object and that object's world, which runs the
 * tasks. Without an object the calls fall back to an empty name, false, a default handle or no
 * action.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace cf {

const std::string& Component::name() const {
  static const std::string empty;
  return go_ ? go_->name : empty;
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // The flag is already stored when the world is told.
  if (!isTransform_ && go_) go_->world().OnEnabledChanged(this);
}

bool Component::CompareTag(std::string_view tag) const { return go_ && go_->CompareTag(tag); }

Coroutine Component::StartCoroutine(Task task) {
  if (!go_) return {};
  return go_->world().StartTask(this, std::move(task));
}

void Component::StopCoroutine(const Coroutine& c) {
  if (go_) go_->world().StopTask(c);
}

void Component::StopAllCoroutines() {
  if (go_) go_->world().StopTasksOf(this);
}

}  // namespace cf
