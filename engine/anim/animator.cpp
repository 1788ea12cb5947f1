/*
 * Runs a state graph for one object: it flattens the assigned controller into caches, moves one or
 * two playheads along their clips, picks transitions and sends the events crossed. Parameter
 * calls, playback and queries go through EnsureBound first, which rebuilds the caches when the
 * controller or its revision differs; the private playback helpers then read the caches without
 * checking again. Setters store values through Write, whose change counter lets Advance skip edges
 * that have already failed. Advance works in a fixed order: Move, then Passes and Fire, then the
 * handlers, which come last because they may destroy the animator.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace cf {

namespace {

// Put before a state's name to form its full path, so a state can be asked for as "Run" or as
// "Base Layer.Run".
constexpr const char* kLayerPrefix = "Base Layer.";
// A huge step over a tiny looping clip sends at most this many cycles of events.
constexpr long kMaxCyclesPerAdvance = 16;

bool IsBoolLike(AnimatorControllerParameterType t) {
  return t == AnimatorControllerParameterType::Bool || t == AnimatorControllerParameterType::Trigger;
}

const char* TypeName(AnimatorControllerParameterType t) {
  switch (t) {
    case AnimatorControllerParameterType::Float: return "float";
    case AnimatorControllerParameterType::Int: return "int";
    case AnimatorControllerParameterType::Bool: return "bool";
    case AnimatorControllerParameterType::Trigger: return "trigger";
  }
  return "?";
}

}  // namespace

// ---- State info --------------------------------------------------------------

bool AnimatorStateInfo::IsName(std::string_view n) const {
  // A default info has no name and zero hashes; this keeps it from matching text that happens to
  // hash to 0. The comparison is by hash alone, against both the short name and the full path.
  if (name.empty()) return false;
  int h = Animator::StringToHash(n);
  return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view t) const {
  return !name.empty() && Animator::StringToHash(t) == tagHash;
}

// Bytes are read as unsigned char so that those above 127 are not sign-extended, and the
// multiplication wraps in unsigned arithmetic. The final cast means that ids can be negative, so a
// negative id is no sign of an error.
int Animator::StringToHash(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// ---- Lifecycle -----------------------------------------------------------------

Animator::Animator(std::shared_ptr<AnimatorController> controller) : runtimeAnimatorController(std::move(controller)) {}
Animator::~Animator() = default;

void Animator::OnEnable() {
  EnsureBound();
  gameObject()->world().Module<AnimatorSystem>().Add(this);
}

void Animator::OnDisable() {
  if (auto* sys = gameObject()->world().FindModule<AnimatorSystem>()) sys->Remove(this);
}

// ---- Binding ---------------------------------------------------------------------

void Animator::EnsureBound() const {
  const AnimatorController* want = runtimeAnimatorController.get();
  // The common case, reached on nearly every call: same controller and same revision, or no
  // controller before and now.
  if (want == bound_.get() && (!want || want->revision() == boundRevision_)) return;
  // Binding only fills caches derived from the public field.
  auto* self = const_cast<Animator*>(this);
  // The same controller with a new revision keeps parameter values and playheads; a different
  // controller starts over.
  self->Bind(want == bound_.get());
}

// Rebuilds the caches in dependency order: parameters first, because edges store indices into
// params_, then states, then edges, and last the playheads, which need the finished state list.
void Animator::Bind(bool keepState) {
  std::string curName, nextName;
  const Playhead oldCur = cur_, oldNext = next_;
  const float oldElapsed = fadeElapsed_, oldDuration = fadeDuration_;
  // The names are copied before states_ is cleared, because indices may mean other states in the
  // rebuilt graph.
  if (keepState && bound_) {
    if (const AnimatorState* s = State(cur_.state)) curName = s->name;
    if (const AnimatorState* s = State(next_.state)) nextName = s->name;
  }
  bound_ = runtimeAnimatorController;
  boundRevision_ = bound_ ? bound_->revision() : 0;

  std::vector<Param> old;
  old.swap(params_);
  edges_.clear();
  anyEdges_.clear();
  nameHash_.clear();
  fullHash_.clear();
  tagHash_.clear();
  states_.clear();
  timed_.clear();
  // The new edges have not been tried yet, so an earlier "nothing passes" result must not carry
  // over.
  quietState_ = -1;
  cur_ = {};
  next_ = {};
  fadeElapsed_ = fadeDuration_ = 0;
  if (!bound_) return;
  const AnimatorController& ctl = *bound_;

  for (auto& p : ctl.parameters()) {
    Param q{p.name, StringToHash(p.name), p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
    // A parameter that kept its name and type keeps its current value, even if the controller's
    // default changed. One whose type changed falls back to the new default.
    if (keepState)
      for (auto& o : old)
        if (o.name == q.name && o.type == q.type) q = o;
    params_.push_back(std::move(q));
  }

  const auto& states = ctl.states();
  edges_.resize(states.size());
  for (auto& s : states) {
    states_.push_back(&s);
    nameHash_.push_back(StringToHash(s.name));
    fullHash_.push_back(StringToHash(std::string(kLayerPrefix) + s.name));
    tagHash_.push_back(StringToHash(s.tag));
  }
  for (auto& t : ctl.transitions()) {
    int to = ctl.StateIndex(t.to);
    if (to < 0) {
      Debug::LogWarning("Animator: transition to unknown state '" + t.to + "' ignored");
      continue;
    }
    if (t.conditions.empty() && !t.hasExitTime) {
      Debug::LogWarning("Animator: transition to '" + t.to + "' has neither conditions nor exit time; ignored");
      continue;
    }
    // Conditions name their parameters: look each up once, not every frame.
    std::vector<int> ps;
    for (auto& c : t.conditions) {
      // A parameter that is missing here is stored as -1 and does not drop the edge; Passes looks
      // it up by name, warns and refuses the transition.
      const Param* p = Bound(c.parameter);
      ps.push_back(p ? static_cast<int>(p - params_.data()) : -1);
    }
    // An empty source name means the edge can start from any state. Both lists keep the
    // controller's order, which decides between edges that pass in the same advance.
    if (t.from.empty()) {
      anyEdges_.push_back({&t, to, std::move(ps)});
      continue;
    }
    int from = ctl.StateIndex(t.from);
    if (from < 0) {
      Debug::LogWarning("Animator: transition from unknown state '" + t.from + "' ignored");
      continue;
    }
    edges_[from].push_back({&t, to, std::move(ps)});
  }

  bool anyTimed = false;
  for (auto& e : anyEdges_) anyTimed = anyTimed || e.t->hasExitTime;
  timed_.assign(states.size(), anyTimed ? 1 : 0);
  for (std::size_t i = 0; i < edges_.size(); ++i)
    for (auto& e : edges_[i])
      if (e.t->hasExitTime) timed_[i] = 1;

  // Playhead times and fresh flags are carried over unchanged, so a rebuild neither restarts a
  // clip nor sends its entry events again. If the faded-in state is gone, the fade is dropped and
  // the current state goes on alone.
  if (keepState && !curName.empty()) {
    // The graph grew or changed: stay in the same states by name.
    cur_ = oldCur;
    cur_.state = ctl.StateIndex(curName);
    next_ = oldNext;
    next_.state = nextName.empty() ? -1 : ctl.StateIndex(nextName);
    if (next_.state < 0)
      next_ = {};
    else
      fadeElapsed_ = oldElapsed, fadeDuration_ = oldDuration;
  }
  // Reached on a first bind, on a restart, and when the kept state no longer exists. A graph
  // without states leaves -1 here, which makes Advance return early.
  if (cur_.state < 0) {
    int def = ctl.defaultState.empty() ? 0 : ctl.StateIndex(ctl.defaultState);
    if (def < 0) {
      Debug::LogWarning("Animator: default state '" + ctl.defaultState + "' is missing; using the first state");
      def = 0;
    }
    cur_ = {states.empty() ? -1 : def, 0, true};
    next_ = {};
  }
}

void Animator::Rebind() {
  bound_.reset();
  Bind(false);
}

// ---- Parameters ----------------------------------------------------------------

void Animator::Warn(std::string_view name, const char* what) const {
  // Remembered by name only: once a name has been reported, a different problem with the same name
  // stays silent. Rebinding does not clear the list.
  for (auto& w : warned_)
    if (w == name) return;
  warned_.emplace_back(name);
  Debug::LogWarning("Animator on '" + this->name() + "': parameter '" + std::string(name) + "' " + what);
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
  EnsureBound();
  return Bound(name);
}

// A linear search where the first match wins. The pointer goes into params_, so it must not be
// held across a rebind, which replaces that vector.
const Animator::Param* Animator::Bound(std::string_view name) const {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

const Animator::Param* Animator::FindParam(int hash) const {
  EnsureBound();
  for (auto& p : params_)
    if (p.hash == hash) return &p;
  return nullptr;
}

Animator::Param* Animator::FindParam(std::string_view name, AnimatorControllerParameterType type, bool forWrite) {
  auto* p = const_cast<Param*>(static_cast<const Animator*>(this)->FindParam(name));
  if (!p) {
    Warn(name, "does not exist");
    return nullptr;
  }
  // Writes need the exact type, but reads may mix bool and trigger. GetBool on a trigger works,
  // while SetBool on it warns and changes nothing.
  bool ok = p->type == type || (!forWrite && IsBoolLike(p->type) && IsBoolLike(type));
  if (!ok) {
    Warn(name, (std::string("is a ") + TypeName(p->type) + ", not a " + TypeName(type)).c_str());
    return nullptr;
  }
  return p;
}

Animator::Param* Animator::FindParam(int hash, AnimatorControllerParameterType type, bool forWrite) {
  auto* p = const_cast<Param*>(static_cast<const Animator*>(this)->FindParam(hash));
  if (!p) {
    Warn(std::to_string(hash), "(by id) does not exist");
    return nullptr;
  }
  // Once the id is resolved, the lookup by name does the type check, so a mismatch is reported
  // with the readable name. An unknown id is reported as its decimal number.
  return FindParam(p->name, type, forWrite);
}

// Only a real change counts as a write: a state whose transitions all failed
// need not try them again when a script sets the same value every frame.
void Animator::Write(Param* p, bool v) {
  if (!p || p->b == v) return;
  p->b = v;
  ++paramGen_;
}
void Animator::Write(Param* p, float v) {
  // With a plain ==, a NaN set every frame would never equal itself and would count as a change
  // each time.
  if (!p || FloatBits(p->f) == FloatBits(v)) return;
  p->f = v;
  ++paramGen_;
}
void Animator::Write(Param* p, int v) {
  if (!p || p->i == v) return;
  p->i = v;
  ++paramGen_;
}

void Animator::SetBool(std::string_view n, bool v) {
  Write(FindParam(n, AnimatorControllerParameterType::Bool, true), v);
}
bool Animator::GetBool(std::string_view n) const {
  auto* p = const_cast<Animator*>(this)->FindParam(n, AnimatorControllerParameterType::Bool, false);
  return p && p->b;
}
void Animator::SetTrigger(std::string_view n) {
  Write(FindParam(n, AnimatorControllerParameterType::Trigger, true), true);
}
void Animator::ResetTrigger(std::string_view n) {
  Write(FindParam(n, AnimatorControllerParameterType::Trigger, true), false);
}
void Animator::SetFloat(std::string_view n, float v) {
  Write(FindParam(n, AnimatorControllerParameterType::Float, true), v);
}
float Animator::GetFloat(std::string_view n) const {
  auto* p = const_cast<Animator*>(this)->FindParam(n, AnimatorControllerParameterType::Float, false);
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(std::string_view n, int v) {
  Write(FindParam(n, AnimatorControllerParameterType::Int, true), v);
}
int Animator::GetInteger(std::string_view n) const {
  auto* p = const_cast<Animator*>(this)->FindParam(n, AnimatorControllerParameterType::Int, false);
  return p ? p->i : 0;
}
bool Animator::HasParameter(std::string_view n) const { return FindParam(n) != nullptr; }

void Animator::SetBool(int id, bool v) { Write(FindParam(id, AnimatorControllerParameterType::Bool, true), v); }
bool Animator::GetBool(int id) const {
  auto* p = const_cast<Animator*>(this)->FindParam(id, AnimatorControllerParameterType::Bool, false);
  return p && p->b;
}
void Animator::SetTrigger(int id) { Write(FindParam(id, AnimatorControllerParameterType::Trigger, true), true); }
void Animator::ResetTrigger(int id) { Write(FindParam(id, AnimatorControllerParameterType::Trigger, true), false); }
void Animator::SetFloat(int id, float v) { Write(FindParam(id, AnimatorControllerParameterType::Float, true), v); }
float Animator::GetFloat(int id) const {
  auto* p = const_cast<Animator*>(this)->FindParam(id, AnimatorControllerParameterType::Float, false);
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(int id, int v) { Write(FindParam(id, AnimatorControllerParameterType::Int, true), v); }
int Animator::GetInteger(int id) const {
  auto* p = const_cast<Animator*>(this)->FindParam(id, AnimatorControllerParameterType::Int, false);
  return p ? p->i : 0;
}

// ---- Playback ------------------------------------------------------------------

float Animator::SpeedFactor(const AnimatorState& s) const {
  // A missing parameter, or one that is not a float, counts as a factor of 1 without a warning.
  const Param* p = Bound(s.speedParameter);
  return p && p->type == AnimatorControllerParameterType::Float ? p->f : 1.0f;
}

double Animator::Length(int index) const {
  const AnimatorState* s = State(index);
  return s ? std::max(0.0f, s->clipLength()) : 0.0;
}

// Position in whole clip lengths, not wrapped: 3 s into a 2 s clip gives 1.5. A clip of zero
// length reads 0 until its first advance and 1 after it, so an exit time of 1 passes on that first
// advance.
double Animator::Normalized(const Playhead& p) const {
  double len = Length(p.state);
  if (len <= 0) return p.fresh ? 0.0 : 1.0;
  return p.time / len;
}

// Moves a playhead on by dt seconds of clip time and collects the events it
// crosses: (old, new], or [old, new] on the first move after entering a state.
// A looping clip passes its end and its start at each wrap, so events at the
// end and at 0 each fire once per cycle.
void Animator::Move(Playhead& p, double dt, std::vector<AnimationEvent>& out) {
  const AnimatorState* s = State(p.state);
  if (!s) return;
  const double t0 = p.time, t1 = t0 + dt;
  // The flag is cleared even when dt is 0, so Advance(0) right after entering a state sends the
  // events at the entry time, and the next advance does not repeat them.
  const bool inclusive = p.fresh;
  p.fresh = false;
  p.time = t1;
  // Most clips have no events: that check stays here, where it is cheap.
  if (s->motion && !s->motion->events().empty()) Collect(*s, Length(p.state), t0, t1, inclusive, out);
}

void Animator::Collect(const AnimatorState& s, double len, double t0, double t1, bool inclusive,
                       std::vector<AnimationEvent>& out) {
  const auto& events = s.motion->events();

  // Leaving out t0 on later moves keeps an event that sat exactly on the previous end from being
  // sent twice.
  auto take = [&](double at, bool incl) { return (incl ? at >= t0 : at > t0) && at <= t1; };
  if (len <= 0) {
    // An instant clip: its events fire once, on entry.
    if (inclusive)
      for (auto& e : events) out.push_back(e);
    return;
  }
  if (!s.looping()) {
    // Playback time runs on past the end, but event times are capped at len, so once the end is
    // crossed nothing more is collected.
    for (auto& e : events)
      if (take(std::min<double>(e.time, len), inclusive)) out.push_back(e);
    return;
  }
  // Each event is tested at its time in every cycle touched. With len 1, events at 0 and 1, and a
  // move from 0.9 to 1.2, cycles 0 and 1 are visited: the end event counts at 1.0 in cycle 0 and
  // the start event at 1.0 in cycle 1.
  long k0 = static_cast<long>(std::floor(t0 / len));
  const long k1 = static_cast<long>(std::floor(t1 / len));
  bool incl = inclusive;
  // Only the latest 16 cycles are kept. With len 0.5 and a step from 0 to 50 s, k1 is 100 and k0
  // becomes 85. The entry moment lies in a skipped cycle, so the inclusive start no longer
  // applies.
  if (k1 - k0 >= kMaxCyclesPerAdvance) {
    k0 = k1 - kMaxCyclesPerAdvance + 1;
    incl = false;
  }
  for (long k = k0; k <= k1; ++k) {
    const double base = static_cast<double>(k) * len;
    for (auto& e : events)
      if (take(base + std::min<double>(e.time, len), incl)) out.push_back(e);
  }
}

bool Animator::Passes(const Edge& edge, double prevN, double curN) const {
  const AnimatorStateTransition& t = *edge.t;
  // Without this, an any-state edge whose conditions stay true would restart its own target again
  // and again. An edge with a named source may still lead back to that source.
  if (t.from.empty() && edge.to == cur_.state && !t.canTransitionToSelf) return false;
  if (t.hasExitTime) {
    const double e = t.exitTime;
    const AnimatorState* s = State(cur_.state);
    // With exit time 0.75, moving from 1.7 to 1.8 takes floor(n - 0.75) from 0 to 1, so the edge
    // may pass; from 1.8 to 1.9 it stays at 1 and the edge waits for the next cycle. Exit times of
    // 1 or more, and clips that do not loop, use a plain threshold that stays met once reached.
    if (s && s->looping() && e < 1.0) {
      // Once per cycle, when the loop passes that fraction.
      if (!(curN >= e && std::floor(curN - e) > std::floor(prevN - e))) return false;
    } else if (curN < e) {
      return false;
    }
  }
  // Conditions added to the edge after binding are looked up by name.
  const bool indexed = edge.params.size() == t.conditions.size();
  // All conditions must hold. An edge without conditions passes on its exit time alone; Bind has
  // already dropped edges that have neither.
  for (std::size_t k = 0; k < t.conditions.size(); ++k) {
    const AnimatorCondition& c = t.conditions[k];
    const int at = indexed ? edge.params[k] : -1;
    const Param* p = at >= 0 ? &params_[static_cast<std::size_t>(at)] : Bound(c.parameter);
    if (!p) {
      Warn(c.parameter, "is tested by a transition but does not exist");
      return false;
    }
    // Stays false for a mode that does not suit the type, such as Greater on a bool or Equals on a
    // float, so such an edge cannot pass.
    bool ok = false;
    switch (p->type) {
      case AnimatorControllerParameterType::Bool:
      case AnimatorControllerParameterType::Trigger:
        ok = c.mode == AnimatorConditionMode::If ? p->b : (c.mode == AnimatorConditionMode::IfNot && !p->b);
        break;
      case AnimatorControllerParameterType::Float:
        ok = (c.mode == AnimatorConditionMode::Greater && p->f > c.threshold) ||
             (c.mode == AnimatorConditionMode::Less && p->f < c.threshold);
        break;
      case AnimatorControllerParameterType::Int: {
        // Equality needs a whole number, while Greater and Less use the threshold as given. With
        // 2.6, Equals matches 3, and Greater also accepts 3.
        const int th = static_cast<int>(std::lround(c.threshold));
        switch (c.mode) {
          case AnimatorConditionMode::Greater: ok = p->i > c.threshold; break;
          case AnimatorConditionMode::Less: ok = p->i < c.threshold; break;
          case AnimatorConditionMode::Equals: ok = p->i == th; break;
          case AnimatorConditionMode::NotEqual: ok = p->i != th; break;
          default: break;
        }
        break;
      }
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::Fire(const Edge& edge) {
  // Uses up each trigger named in the conditions, so one SetTrigger starts one transition. This
  // bypasses Write and leaves paramGen_ alone, which is why Advance resets quietState_ after
  // firing.
  for (auto& c : edge.t->conditions)
    for (auto& p : params_)
      if (p.name == c.parameter && p.type == AnimatorControllerParameterType::Trigger) p.b = false;
  Begin(edge.to, 0.0, edge.t->duration);
}

void Animator::Begin(int state, double normalizedTime, float fadeSeconds) {
  Playhead p{state, normalizedTime * Length(state), true};
  // Without a fade time, or with no state to fade from, the jump is immediate. Otherwise cur_
  // keeps playing beside next_; a fade begun during another replaces its target and restarts the
  // fade clock.
  if (fadeSeconds <= 0 || cur_.state < 0) {
    cur_ = p;
    next_ = {};
    fadeElapsed_ = fadeDuration_ = 0;
  } else {
    next_ = p;
    fadeElapsed_ = 0;
    fadeDuration_ = fadeSeconds;
  }
}

void Animator::Advance(float deltaTime) {
  EnsureBound();
  if (cur_.state < 0) return;
  // Negative time or speed becomes 0, so playheads never move backwards.
  const double dt = std::max(0.0f, deltaTime) * std::max(0.0f, speed);

  std::vector<AnimationEvent> events;
  // Takes the reusable buffer out of the member, so an Advance called from a handler works on its
  // own list and cannot disturb the one being sent.
  events.swap(collected_);
  events.clear();

  const Playhead before = cur_;  // for the transitions' exit times, should they be tried
  Move(cur_, dt * StateSpeed(cur_.state), events);
  bool fadeEnded = false;
  if (next_.state >= 0) {
    Move(next_, dt * StateSpeed(next_.state), events);
    // The fade clock follows the animator's speed but not the states' own speeds: at speed 2 a
    // fade of 0.5 s ends after 0.25 s of deltaTime.
    fadeElapsed_ += static_cast<float>(dt);
    if (fadeElapsed_ >= fadeDuration_) {
      // The faded-in playhead is taken over with its time and cleared fresh flag, so its clip
      // continues and its entry events are not sent again.
      cur_ = next_;
      next_ = {};
      fadeElapsed_ = fadeDuration_ = 0;
      fadeEnded = true;
    }
  }
  // One transition per advance, and none while a cross-fade runs.
  const bool timed =
      cur_.state >= 0 && cur_.state < static_cast<int>(timed_.size()) && timed_[static_cast<std::size_t>(cur_.state)];
  const bool quiet = !timed && cur_.state == quietState_ && paramGen_ == quietGen_;
  // In the advance that ends a fade no edge is tried: `before` belongs to the state just left, so
  // exit times would be measured against the wrong clip.
  if (next_.state < 0 && !fadeEnded && !quiet) {
    const double prevN = Normalized(before);
    const double curN = Normalized(cur_);
    const Edge* chosen = nullptr;
    // Any-state edges are tried before the state's own, and the first that passes wins.
    for (auto& e : anyEdges_)
      if (Passes(e, prevN, curN)) {
        chosen = &e;
        break;
      }
    if (!chosen && cur_.state < static_cast<int>(edges_.size()))
      for (auto& e : edges_[static_cast<std::size_t>(cur_.state)])
        if (Passes(e, prevN, curN)) {
          chosen = &e;
          break;
        }
    if (chosen) {
      Fire(*chosen);
      // Forces a new try next time, even when the edge led back to the same state.
      quietState_ = -1;
    } else if (!timed) {
      quietState_ = cur_.state;
      quietGen_ = paramGen_;
    }
  }

  if (!events.empty()) {
    // A handler may destroy, disable or deactivate us: check before each send.
    Ref<Animator> self(this);
    GameObject* go = gameObject();
    // Compared with the state at the start rather than required to be true, so a direct Advance on
    // a disabled animator still sends its events.
    const bool wasActive = isActiveAndEnabled();
    for (auto& e : events) {
      // `self` is tested first because the members may only be read while the animator exists. The
      // same test follows each call out, before currentEvent_ is touched again.
      if (!self || isActiveAndEnabled() != wasActive) break;
      currentEvent_ = &e;
      onAnimationEvent.Invoke(e);
      if (!self) break;
      if (go) go->SendMessage(e.functionName);
      if (!self) break;
      currentEvent_ = nullptr;
    }
    if (!self) return;
    currentEvent_ = nullptr;
  }
  // Give the buffer back for reuse unless a handler advanced us meanwhile.
  if (collected_.empty()) {
    events.clear();
    collected_.swap(events);
  }
}

void Animator::Play(std::string_view stateName, int /*layer*/, float normalizedTime) {
  EnsureBound();
  int idx = bound_ ? bound_->StateIndex(stateName) : -1;
  if (idx < 0) {
    Warn(stateName, "is not a state (Play)");
    return;
  }
  // Negative infinity is the default argument and means "no time given". The state then plays on
  // only if it is current and no fade runs; during a fade, the call cancels the fade and restarts
  // the state from 0.
  if (std::isinf(normalizedTime) && normalizedTime < 0) {
    if (idx == cur_.state && next_.state < 0) return;
    normalizedTime = 0;
  }
  next_ = {};
  fadeElapsed_ = fadeDuration_ = 0;
  Begin(idx, std::max(0.0f, normalizedTime), 0);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds) {
  EnsureBound();
  int idx = bound_ ? bound_->StateIndex(stateName) : -1;
  if (idx < 0) {
    Warn(stateName, "is not a state (CrossFade)");
    return;
  }
  // Naming the current state is allowed: it fades into a second playhead of the same clip,
  // starting at 0.
  Begin(idx, 0.0, seconds);
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration) {
  EnsureBound();
  const AnimatorState* s = State(cur_.state);
  // The fraction applies to the state's duration at its own speed: a 2 s clip at speed 2 lasts 1
  // s, so 0.25 gives a fade of 0.25 s. The animator's speed is left out because the fade clock
  // already includes it. With no current state the result is 0, an immediate jump.
  double len = s ? Length(cur_.state) / std::max(1e-6, StateSpeed(cur_.state)) : 0.0;
  CrossFadeInFixedTime(stateName, static_cast<float>(normalizedDuration * len));
}

// ---- Queries -----------------------------------------------------------------------

AnimatorStateInfo Animator::Info(const Playhead& p) const {
  AnimatorStateInfo info;
  const AnimatorState* s = State(p.state);
  // No state, such as the next state outside a fade, gives a default info whose valid() is false.
  if (!s) return info;
  const auto i = static_cast<std::size_t>(p.state);
  info.name = s->name;
  info.shortNameHash = nameHash_[i];
  info.fullPathHash = fullHash_[i];
  info.tagHash = tagHash_[i];
  info.normalizedTime = static_cast<float>(Normalized(p));
  info.speed = s->speed;
  // Recovers the parameter's factor by dividing the effective speed by the state's own; a state
  // speed of 0 would divide by zero, so it reports 1.
  info.speedMultiplier = s->speed != 0 ? static_cast<float>(StateSpeed(p.state) / s->speed) : 1.0f;
  double sp = StateSpeed(p.state);
  // A 2 s clip at speed 4 reports 0.5 s. A stopped state has no finite duration, so its plain clip
  // length is reported.
  info.length = static_cast<float>(sp > 0 ? Length(p.state) / sp : Length(p.state));
  info.loop = s->looping();
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
  EnsureBound();
  return Info(cur_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int /*layer*/) const {
  EnsureBound();
  return Info(next_);
}

bool Animator::IsInTransition(int /*layer*/) const {
  EnsureBound();
  return next_.state >= 0;
}

AnimatorPose Animator::GetPose() const {
  EnsureBound();
  auto pose = [&](const Playhead& p, float weight) {
    AnimatedPose out;
    const AnimatorState* s = State(p.state);
    if (!s) return out;
    double n = Normalized(p);
    out.state = s->name;
    // A looping clip keeps only the fraction, so 2.25 becomes 0.25; others hold their end, so 1.3
    // becomes 1.
    out.normalizedTime = static_cast<float>(s->looping() ? n - std::floor(n) : std::clamp(n, 0.0, 1.0));
    out.weight = weight;
    return out;
  };
  // The weight moves linearly: 0.125 s into a 0.5 s fade gives 0.25 to the next state and 0.75 to
  // the current one. Without a fade the current state has the full weight.
  float w = next_.state >= 0 && fadeDuration_ > 0 ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f) : 0.0f;
  return {pose(cur_, 1.0f - w), pose(next_, w)};
}

}  // namespace cf
