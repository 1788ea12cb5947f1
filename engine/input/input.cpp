/*
 * Queues injected touch, mouse and key events and turns them, once per Input phase, into the
 * snapshot that game code reads for the rest of the frame. Apply first ages the old snapshot, then
 * drains the queue in order, lets a finger stand in for the left mouse button, and finally works
 * out which buttons went down or up. An event that would hide an earlier change of the same
 * finger, button or key waits for a later frame, so a quick tap is still seen. The functions in
 * namespace Input forward to the current world's module.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace cf {

InputModule::InputModule(World& w) : world_(w) {
  hook_ = w.AddHook(
      FramePhase::Input, [this] { Apply(); }, kInputApplyHookOrder);
}

InputModule::~InputModule() { world_.RemoveHook(hook_); }

void InputModule::InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
  queue_.push_back(Ev{EvKind::Touch, fingerId, phase, false, position});
}

void InputModule::InjectMouse(bool down, Vector2 position) { InjectMouseButton(0, down, position); }

void InputModule::InjectMouseButton(int button, bool down, Vector2 position) {
  // The range is checked on entry because the drain indexes its arrays with this number unchecked.
  if (button < 0 || button >= kButtons) return;
  queue_.push_back(Ev{EvKind::MouseButton, button, TouchPhase::Began, down, position});
}

void InputModule::InjectMouseMove(Vector2 position) {
  queue_.push_back(Ev{EvKind::MouseMove, 0, TouchPhase::Moved, false, position});
}

void InputModule::InjectKey(KeyCode code, bool down) {
  int i = static_cast<int>(code);
  if (i <= 0 || i >= kKeyCodeCount) return;
  queue_.push_back(Ev{EvKind::Key, i, TouchPhase::Began, down, {}});
}

// Nothing changes at once: the cancels and releases join the end of the queue and take effect when
// Apply drains it.
void InputModule::CancelAll() {
  for (const Touch& t : touches_)
    if (!t.ended() && t.fingerId != kMouseFingerId)
      queue_.push_back(Ev{EvKind::Touch, t.fingerId, TouchPhase::Canceled, false, t.position});
  for (int b = 0; b < kButtons; ++b)
    if (mouseHeld_[static_cast<std::size_t>(b)]) {
      // The cancel goes ahead of the button release, so the mouse finger ends as Canceled and not
      // Ended. The release then meets an ended touch and waits one more frame.
      if (b == 0 && mouseAsFinger)
        if (const Touch* t = FindTouch(kMouseFingerId); t && !t->ended())
          queue_.push_back(Ev{EvKind::Touch, kMouseFingerId, TouchPhase::Canceled, false, t->position});
      queue_.push_back(Ev{EvKind::MouseButton, b, TouchPhase::Began, false, mousePosition_});
    }
  for (int k = 1; k < kKeyCodeCount; ++k)
    if (held_[static_cast<std::size_t>(k)]) queue_.push_back(Ev{EvKind::Key, k, TouchPhase::Began, false, {}});
}

Touch InputModule::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) return Touch{};
  return touches_[static_cast<std::size_t>(index)];
}

// The pointer leads into touches_, so it holds only until that list next changes.
const Touch* InputModule::FindTouch(int fingerId) const {
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

Touch* InputModule::Find(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool InputModule::GetMouseButton(int b) const {
  return b >= 0 && b < kButtons && buttonHeld_[static_cast<std::size_t>(b)];
}
bool InputModule::GetMouseButtonDown(int b) const {
  return b >= 0 && b < kButtons && buttonDown_[static_cast<std::size_t>(b)];
}
bool InputModule::GetMouseButtonUp(int b) const {
  return b >= 0 && b < kButtons && buttonUp_[static_cast<std::size_t>(b)];
}

bool InputModule::anyKey() const {
  return std::any_of(held_.begin(), held_.end(), [](bool v) { return v; }) ||
         std::any_of(buttonHeld_.begin(), buttonHeld_.end(), [](bool v) { return v; });
}
bool InputModule::anyKeyDown() const {
  return std::any_of(down_.begin(), down_.end(), [](bool v) { return v; }) ||
         std::any_of(buttonDown_.begin(), buttonDown_.end(), [](bool v) { return v; });
}

// Returns false when the event has to wait for the next frame, and true when it was applied or had
// no finger to act on.
bool InputModule::ApplyTouch(const Ev& e) {
  Touch* t = Find(e.id);
  switch (e.phase) {
    case TouchPhase::Began: {
      if (t) {
        // A finger id reused without an end: the old touch ends now, the new one begins next frame.
        if (!t->ended()) t->phase = TouchPhase::Canceled;
        return false;
      }
      Touch n;
      n.fingerId = e.id;
      n.position = n.rawPosition = e.position;
      n.deltaTime = world_.time().unscaledDeltaTime;
      n.phase = TouchPhase::Began;
      touches_.push_back(n);
      return true;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary: {
      if (!t) return true;  // a move for a finger we never saw go down
      // The frame a finger goes down reports where it went down; moves wait a frame.
      if (t->phase == TouchPhase::Began || t->ended()) return false;
      Vector2 d = e.position - t->position;
      // Several moves in one frame add up: from x 10 to 15 to 22 gives a delta of 12.
      t->deltaPosition += d;
      t->position = e.position;
      if (d.x != 0 || d.y != 0) t->phase = TouchPhase::Moved;
      return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Canceled: {
      if (!t) return true;
      // A finger pressed and lifted between two frames shows Began in one frame and its end in the
      // next.
      if (t->phase == TouchPhase::Began || t->ended()) return false;
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      t->phase = e.phase;
      return true;
    }
  }
  return true;
}

void InputModule::Apply() {
  // This comes before the drain so that touches that ended last frame are gone and their finger
  // ids can begin again.
  StartFrame();
  // UpdateButtons overwrites buttonHeld_ as it goes, so last frame's values are copied for the
  // comparison.
  const auto prevButtons = buttonHeld_;
  DrainQueue();
  const bool simulated = TrackMouseFinger();
  UpdateButtons(prevButtons, simulated);
}

// Ended touches go; the rest stand still until an event says otherwise.
void InputModule::StartFrame() {
  const float dt = world_.time().unscaledDeltaTime;
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [](const Touch& t) { return t.ended(); }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
    t.deltaTime = dt;
  }
  // Only the one-frame edges are cleared; held_ lasts until a release arrives.
  down_.fill(false);
  up_.fill(false);
}

// What one drain has to remember: the events put off, who must wait behind them, and which keys
// and buttons already changed this frame.
struct InputModule::Drain {
  std::vector<Ev> carry;
  std::vector<int> blockedFingers;
  std::array<bool, kKeyCodeCount> keyChanged{};
  std::array<bool, kButtons> buttonChanged{};
  bool mouseBlocked = false;
  bool Blocked(int id) const {
    return std::find(blockedFingers.begin(), blockedFingers.end(), id) != blockedFingers.end();
  }
};

// Applies the queued events in order; one that must wait for the next frame
// holds back the later ones of its finger, of the mouse, or of its key.
void InputModule::DrainQueue() {
  std::vector<Ev> events;
  events.swap(queue_);
  Drain d;
  for (const Ev& e : events) {
    switch (e.kind) {
      case EvKind::Touch:
        if (!TouchOrDefer(e, d)) d.carry.push_back(e);
        break;
      case EvKind::MouseButton: ApplyMouseButton(e, d); break;
      case EvKind::MouseMove: ApplyMouseMove(e, d); break;
      case EvKind::Key: ApplyKey(e, d); break;
    }
  }
  // Events held back keep their order and come before anything injected later.
  queue_ = std::move(d.carry);
}

// Only blocks the finger and leaves the queueing to the caller, because a mouse event must be
// carried as itself and not as the touch made from it.
bool InputModule::TouchOrDefer(const Ev& e, Drain& d) {
  if (d.Blocked(e.id) || !ApplyTouch(e)) {
    d.blockedFingers.push_back(e.id);
    return false;
  }
  return true;
}

void InputModule::ApplyMouseButton(const Ev& e, Drain& d) {
  auto b = static_cast<std::size_t>(e.id);
  // Down, up and down again within one frame spread over three frames, one change each. Blocking
  // the whole mouse keeps later moves and other buttons in order behind the one that waits.
  if (d.mouseBlocked || d.buttonChanged[b]) {
    d.carry.push_back(e);
    d.mouseBlocked = true;
    return;
  }
  // A repeat of the current state makes no edge; just the position counts.
  if (mouseHeld_[b] == e.down) {
    mousePosition_ = e.position;
    return;
  }
  if (b == 0 && mouseAsFinger) {
    Ev te{EvKind::Touch, kMouseFingerId, e.down ? TouchPhase::Began : TouchPhase::Ended, false, e.position};
    // The touch is tried before mouseHeld_ changes, so the button and its finger do not drift
    // apart when the touch has to wait.
    if (!TouchOrDefer(te, d)) {
      d.carry.push_back(e);
      d.mouseBlocked = true;
      return;
    }
  }
  mousePosition_ = e.position;
  mouseHeld_[b] = e.down;
  d.buttonChanged[b] = true;
}

void InputModule::ApplyMouseMove(const Ev& e, Drain& d) {
  if (d.mouseBlocked) {
    d.carry.push_back(e);
    return;
  }
  if (mouseAsFinger && mouseHeld_[0]) {
    Ev te{EvKind::Touch, kMouseFingerId, TouchPhase::Moved, false, e.position};
    // A move in the same frame as the press is put off, which leaves the pointer at the place of
    // the press for that frame.
    if (!TouchOrDefer(te, d)) {
      d.carry.push_back(e);
      d.mouseBlocked = true;
      return;
    }
  }
  mousePosition_ = e.position;
}

void InputModule::ApplyKey(const Ev& e, Drain& d) {
  auto k = static_cast<std::size_t>(e.id);
  // Only this key waits; events of other keys further back still go through.
  if (d.keyChanged[k]) {
    d.carry.push_back(e);
    return;
  }
  // Key repeat from the platform ends here, so GetKeyDown is true only for the first press.
  if (held_[k] == e.down) return;
  held_[k] = e.down;
  (e.down ? down_ : up_)[k] = true;
  d.keyChanged[k] = true;
}

// The first finger down doubles as the left mouse button, as phone builds expect.
bool InputModule::TrackMouseFinger() {
  if (!simulateMouseWithTouches) {
    mouseFingerActive_ = false;
    return false;
  }
  // The result says whether a finger holds the left button this frame. A finger is followed until
  // it ends; one that was already down beside it does not take over.
  if (mouseFingerActive_) {
    const Touch* t = FindTouch(mouseFinger_);
    if (!t) {
      mouseFingerActive_ = false;
      return false;
    }
    // A real left button that is held keeps control of the pointer position.
    if (!mouseHeld_[0]) mousePosition_ = t->position;
    const bool simulated = !t->ended();
    if (t->ended()) mouseFingerActive_ = false;
    return simulated;
  }
  for (const Touch& t : touches_)
    if (t.phase == TouchPhase::Began && t.fingerId != kMouseFingerId) {
      mouseFingerActive_ = true;
      mouseFinger_ = t.fingerId;
      if (!mouseHeld_[0]) mousePosition_ = t.position;
      return true;
    }
  return false;
}

void InputModule::UpdateButtons(const std::array<bool, kButtons>& before, bool simulated) {
  for (std::size_t b = 0; b < kButtons; ++b) {
    // Mouse and finger are merged before the edges are taken: pressing the real button while a
    // finger holds it gives no second down, and up comes only when both have let go.
    bool held = mouseHeld_[b] || (b == 0 && simulated);
    buttonHeld_[b] = held;
    buttonDown_[b] = held && !before[b];
    buttonUp_[b] = !held && before[b];
  }
}

namespace Input {
namespace {
// Throws std::logic_error when the thread has no current world, and makes the module on first use.
InputModule& M() { return InputModule::Of(World::Current()); }
}  // namespace
int touchCount() { return M().touchCount(); }
Touch GetTouch(int index) { return M().GetTouch(index); }
// The reference is to the live list, which the next Input phase rewrites; copy it to keep a
// frame's touches.
const std::vector<Touch>& touches() { return M().touches(); }
bool GetMouseButton(int button) { return M().GetMouseButton(button); }
bool GetMouseButtonDown(int button) { return M().GetMouseButtonDown(button); }
bool GetMouseButtonUp(int button) { return M().GetMouseButtonUp(button); }
Vector3 mousePosition() { return Vector3(M().mousePosition()); }
bool GetKey(KeyCode k) { return M().GetKey(k); }
bool GetKeyDown(KeyCode k) { return M().GetKeyDown(k); }
bool GetKeyUp(KeyCode k) { return M().GetKeyUp(k); }
bool anyKey() { return M().anyKey(); }
bool anyKeyDown() { return M().anyKeyDown(); }
bool touchSupported() { return true; }
void InjectTouch(int fingerId, TouchPhase phase, Vector2 position) { M().InjectTouch(fingerId, phase, position); }
void InjectMouse(bool down, Vector2 position) { M().InjectMouse(down, position); }
void InjectKey(KeyCode code, bool down) { M().InjectKey(code, down); }
}  // namespace Input

}  // namespace cf
