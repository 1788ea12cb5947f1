#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/asset.h"

namespace cf {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// If / IfNot test bools and triggers; Greater / Less test floats and ints;
// Equals / NotEqual test ints.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

// One state of the graph: a clip played at a speed. `loop` overrides the
// clip's own flag when set. A state without a clip lasts one second.
struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> motion;
  float speed = 1;
  // Name of a float parameter that multiplies speed (empty: none).
  std::string speedParameter;
  std::optional<bool> loop;
  std::string tag;

  bool looping() const { return loop ? *loop : (motion && motion->isLooping); }
  float clipLength() const { return motion ? motion->length : 1.0f; }
};

// An edge of the graph. `from` empty means "any state". It fires when every
// condition holds and, with an exit time, once the source state's normalized
// time reaches exitTime (for a looping source and exitTime < 1: each time the
// loop passes that fraction). A transition with neither conditions nor an exit
// time never fires. `duration` is the cross-fade in seconds (0: instant).
// Trigger parameters it tests are reset when it fires.
struct AnimatorStateTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0;
  // Only for any-state transitions: may it restart the state it targets?
  bool canTransitionToSelf = false;

  // Builders, so content reads as a list of edges.
  AnimatorStateTransition& When(AnimatorConditionMode mode, std::string parameter, float threshold = 0) {
    conditions.push_back({mode, std::move(parameter), threshold});
    return *this;
  }
  AnimatorStateTransition& If(std::string parameter) { return When(AnimatorConditionMode::If, std::move(parameter)); }
  AnimatorStateTransition& IfNot(std::string parameter) {
    return When(AnimatorConditionMode::IfNot, std::move(parameter));
  }
  AnimatorStateTransition& Greater(std::string parameter, float v) {
    return When(AnimatorConditionMode::Greater, std::move(parameter), v);
  }
  AnimatorStateTransition& Less(std::string parameter, float v) {
    return When(AnimatorConditionMode::Less, std::move(parameter), v);
  }
  AnimatorStateTransition& Equals(std::string parameter, int v) {
    return When(AnimatorConditionMode::Equals, std::move(parameter), static_cast<float>(v));
  }
  AnimatorStateTransition& NotEqual(std::string parameter, int v) {
    return When(AnimatorConditionMode::NotEqual, std::move(parameter), static_cast<float>(v));
  }
  AnimatorStateTransition& ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
  }
  AnimatorStateTransition& Duration(float seconds) {
    duration = seconds;
    return *this;
  }
  AnimatorStateTransition& ToSelf(bool allowed = true) {
    canTransitionToSelf = allowed;
    return *this;
  }
};

// The state graph of a model, shared by every animator that uses it. One
// layer. The first state added is the default unless defaultState is set.
// Any-state transitions are tried before the current state's own, each list in
// the order added; the first that passes wins.
class AnimatorController : public Asset {
 public:
  std::string defaultState;

  AnimatorControllerParameter& AddParameter(std::string name, AnimatorControllerParameterType type);
  AnimatorState& AddState(std::string name, std::shared_ptr<AnimationClip> motion = nullptr, float speed = 1);
  AnimatorStateTransition& AddTransition(std::string from, std::string to);
  AnimatorStateTransition& AddAnyStateTransition(std::string to);

  // Pointers stay valid while the controller lives (states and edges are never moved).
  const std::deque<AnimatorControllerParameter>& parameters() const { return parameters_; }
  const std::deque<AnimatorState>& states() const { return states_; }
  const std::deque<AnimatorStateTransition>& transitions() const { return transitions_; }
  const AnimatorState* FindState(std::string_view name) const;
  int StateIndex(std::string_view name) const;
  // Bumped by every change; animators re-read the graph when it moves.
  std::uint64_t revision() const { return revision_; }

 private:
  std::deque<AnimatorControllerParameter> parameters_;
  std::deque<AnimatorState> states_;
  std::deque<AnimatorStateTransition> transitions_;
  std::uint64_t revision_ = 1;
};

}  // namespace cf
