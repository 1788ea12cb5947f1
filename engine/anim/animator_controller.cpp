/*
 * Builds and searches the graph of states, parameters and transitions. Each Add method bumps the
 * revision and returns a reference for the caller to fill in, which later additions leave valid
 * because a deque never moves its elements on push_back. Lookups are linear scans by exact name.
 */
#include "engine/anim/animator_controller.h"

#include "engine/core/log.h"

namespace cf {

AnimatorControllerParameter& AnimatorController::AddParameter(std::string name, AnimatorControllerParameterType type) {
  ++revision_;
  for (auto& p : parameters_)
    if (p.name == name) {
      // A repeated name changes only the type; defaults set earlier stay.
      p.type = type;
      return p;
    }
  parameters_.push_back({std::move(name), type, 0, 0, false});
  return parameters_.back();
}

AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<AnimationClip> motion, float speed) {
  ++revision_;
  for (auto& s : states_)
    if (s.name == name) {
      Debug::LogWarning("AnimatorController: state '" + name + "' added twice; the first one is kept");
      // The motion and speed passed with a repeated name are dropped.
      return s;
    }
  AnimatorState s;
  s.name = std::move(name);
  s.motion = std::move(motion);
  s.speed = speed;
  states_.push_back(std::move(s));
  return states_.back();
}

AnimatorStateTransition& AnimatorController::AddTransition(std::string from, std::string to) {
  ++revision_;
  AnimatorStateTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  transitions_.push_back(std::move(t));
  return transitions_.back();
}

AnimatorStateTransition& AnimatorController::AddAnyStateTransition(std::string to) {
  // An empty source marks the edge as any-state; it shares the one transition list.
  return AddTransition({}, std::move(to));
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
  for (auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

int AnimatorController::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace cf
