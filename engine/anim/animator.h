#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace cf {

// What GetCurrentAnimatorStateInfo answers. normalizedTime counts whole
// cycles in its integer part (it keeps growing past 1 for a clip that does not
// loop); length is the state's duration in seconds at its own speed.
struct AnimatorStateInfo {
  std::string_view name;  // valid while the controller lives
  int shortNameHash = 0;
  int fullPathHash = 0;  // of "Base Layer.<name>"
  int tagHash = 0;
  float normalizedTime = 0;
  float length = 0;
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;

  bool IsName(std::string_view n) const;
  bool IsTag(std::string_view t) const;
  bool valid() const { return !name.empty(); }
};

// One state's share of a model's pose, for procedural models: normalizedTime
// is the position in the current cycle, in [0, 1].
struct AnimatedPose {
  std::string_view state;
  float normalizedTime = 0;
  float weight = 0;
  bool valid() const { return !state.empty(); }
};

// A model's pose: the current state and, during a cross-fade, the state being
// faded in (its weight is 0 when there is none). Weights sum to 1.
struct AnimatorPose {
  AnimatedPose current;
  AnimatedPose next;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

// Plays an AnimatorController on its object.
//
// When it runs: every animator that is enabled and active in the hierarchy is
// advanced once per frame by the world's AnimatorSystem, after Update, frame
// tasks and tweens and before LateUpdate, in creation order. Parameters set in
// Update are seen the same frame; LateUpdate sees the new state.
// Each advance: the current state's time moves on (and the faded-in state's
// during a cross-fade), the events crossed are collected, then one transition
// may start, then the events are sent with GameObject::SendMessage. Both
// states of a cross-fade send their events (a clip that does not loop sends
// each once; it holds its last pose past its end). A handler may destroy or
// disable the object: the remaining events are dropped.
// Disabling the animator (or its object) pauses it where it is.
class Animator : public Component {
 public:
  explicit Animator(std::shared_ptr<AnimatorController> controller = nullptr);
  ~Animator() override;

  // Assigning another controller restarts in its default state with its defaults.
  std::shared_ptr<AnimatorController> runtimeAnimatorController;
  // Multiplies every state's speed; 0 holds the pose but keeps evaluating
  // transitions. Negative speeds count as 0: there is no reverse playback.
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  // Parameters. Unknown names, or names of another type, log a warning (once
  // per name) and do nothing. A trigger stays set until a transition uses it
  // or ResetTrigger clears it. GetBool reads a trigger's state too.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  // The same by StringToHash id.
  void SetBool(int id, bool value);
  bool GetBool(int id) const;
  void SetTrigger(int id);
  void ResetTrigger(int id);
  void SetFloat(int id, float value);
  float GetFloat(int id) const;
  void SetInteger(int id, int value);
  int GetInteger(int id) const;

  // Jumps to a state now, cancelling any cross-fade. With the default time a
  // state that is already current keeps playing; otherwise it starts at
  // normalizedTime (0 = the beginning, whose events fire on the next advance).
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  // Fades to a state over `seconds` (CrossFade takes the fade as a fraction of the current state's length).
  void CrossFadeInFixedTime(std::string_view stateName, float seconds);
  void CrossFade(std::string_view stateName, float normalizedDuration);
  // Back to the default state and the controller's parameter defaults.
  void Rebind();

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  AnimatorPose GetPose() const;
  bool hasController() const { return runtimeAnimatorController != nullptr; }

  // The event being sent (nullptr outside a send), for receivers that want its parameters.
  const AnimationEvent* currentAnimationEvent() const { return currentEvent_; }
  // Invoked for every event, before it is sent to the object.
  Event<const AnimationEvent&> onAnimationEvent;

  // Moves the animator on by deltaTime seconds now (the system calls it every
  // frame; a test or a tool may call it directly, e.g. with 0 to evaluate
  // transitions at once). Ignores enabled state.
  void Advance(float deltaTime);

  static int StringToHash(std::string_view name);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Param {
    std::string name;
    int hash;
    AnimatorControllerParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Playhead {
    int state = -1;
    double time = 0;    // seconds of clip time, unwrapped
    bool fresh = true;  // the next advance includes time itself (events at 0)
  };
  struct Edge {
    const AnimatorStateTransition* t;
    int to;
    std::vector<int> params;  // params_ index per condition, found at binding (-1: none)
  };
  void EnsureBound() const;
  void Bind(bool keepState);
  Param* FindParam(std::string_view name, AnimatorControllerParameterType type, bool forWrite);
  const Param* FindParam(std::string_view name) const;
  const Param* Bound(std::string_view name) const;  // without rebinding
  Param* FindParam(int hash, AnimatorControllerParameterType type, bool forWrite);
  const Param* FindParam(int hash) const;
  void Warn(std::string_view name, const char* what) const;
  void Write(Param* p, bool v);
  void Write(Param* p, float v);
  void Write(Param* p, int v);
  // The bound graph's states (they never move while the controller lives).
  const AnimatorState* State(int index) const {
    return static_cast<std::size_t>(index) < states_.size() ? states_[static_cast<std::size_t>(index)] : nullptr;
  }
  // Every frame, for each playing state: kept inline, the speed parameter's lookup is not.
  double StateSpeed(int index) const {
    const AnimatorState* s = State(index);
    if (!s) return 0;
    double v = s->speed;
    if (!s->speedParameter.empty()) v *= SpeedFactor(*s);
    return std::max(0.0, v);
  }
  double Length(int index) const;
  double Normalized(const Playhead& p) const;
  float SpeedFactor(const AnimatorState& s) const;
  void Move(Playhead& p, double dt, std::vector<AnimationEvent>& out);
  void Collect(const AnimatorState& s, double len, double t0, double t1, bool inclusive,
               std::vector<AnimationEvent>& out);
  bool Passes(const Edge& e, double prevN, double curN) const;
  void Fire(const Edge& e);
  void Begin(int state, double normalizedTime, float fadeSeconds);
  AnimatorStateInfo Info(const Playhead& p) const;

  // The bound graph. Held, so it outlives a reassignment of the public field.
  std::shared_ptr<AnimatorController> bound_;
  std::uint64_t boundRevision_ = 0;
  std::vector<Param> params_;
  std::vector<std::vector<Edge>> edges_;  // per state
  std::vector<Edge> anyEdges_;
  std::vector<int> nameHash_, fullHash_, tagHash_;  // per state
  std::vector<const AnimatorState*> states_;
  // States with an edge that waits on an exit time (any-state edges count for all).
  std::vector<char> timed_;
  // Transitions were tried in quietState_ with the parameters as they stood at
  // quietGen_ and none passed: until a parameter's value changes or the state
  // changes, none can (only exit times move on their own).
  std::uint64_t paramGen_ = 0, quietGen_ = 0;
  int quietState_ = -1;
  Playhead cur_, next_;
  float fadeElapsed_ = 0, fadeDuration_ = 0;
  mutable std::vector<std::string> warned_;

  std::vector<AnimationEvent> collected_;
  const AnimationEvent* currentEvent_ = nullptr;
  bool inSystem_ = false;
  friend class AnimatorSystem;
};

}  // namespace cf
