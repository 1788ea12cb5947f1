#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace cf {

// Order of the Input-phase hooks: the snapshot is taken first, then the UI
// delivers pointer events, then gestures see the touches the UI left alone.
inline constexpr int kInputApplyHookOrder = -100;
inline constexpr int kUIEventHookOrder = 0;
inline constexpr int kGestureHookOrder = 100;

// The finger id the mouse uses when it stands in for a finger (the UI's
// pointer id for the left mouse button).
inline constexpr int kMouseFingerId = -1;

// Touches, mouse and keys of one world.
//
// The platform (app loop, web shell, tests, the bot) injects events at any
// time; they are queued and applied at the start of the frame's Input phase,
// so everything that runs in one frame sees the same snapshot. Each finger,
// key and mouse button changes at most once per frame: a press and a release
// injected together show as pressed on one frame and released on the next, so
// GetKeyDown / GetMouseButtonDown / a Began touch are never lost.
//
// Screen positions are pixels with the origin at the bottom-left corner.
class InputModule : public WorldModule {
 public:
  explicit InputModule(World& w);
  ~InputModule() override;
  static InputModule& Of(World& w) { return w.Module<InputModule>(); }

  // ---- Platform side -------------------------------------------------------
  void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
  // The left mouse button. With mouseAsFinger the mouse is also the finger
  // kMouseFingerId while the button is held, so UI and gestures treat it as a touch.
  void InjectMouse(bool down, Vector2 position);
  void InjectMouseButton(int button, bool down, Vector2 position);
  void InjectMouseMove(Vector2 position);
  void InjectKey(KeyCode code, bool down);
  // Ends every finger with Canceled and releases keys and buttons (focus lost, pause).
  void CancelAll();
  bool mouseAsFinger = true;
  // The first finger down also drives mouse button 0 and mousePosition.
  bool simulateMouseWithTouches = true;

  // ---- This frame's snapshot ----------------------------------------------
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Touches in the order they began. Out of range: a default touch.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* FindTouch(int fingerId) const;

  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector2 mousePosition() const { return mousePosition_; }

  bool GetKey(KeyCode k) const { return Flag(held_, k); }
  bool GetKeyDown(KeyCode k) const { return Flag(down_, k); }
  bool GetKeyUp(KeyCode k) const { return Flag(up_, k); }
  bool anyKey() const;
  bool anyKeyDown() const;

  // ---- Who owns a touch -----------------------------------------------------
  // The UI layer installs this: does the finger that just went down here belong
  // to an interactive UI element? Gestures skip such fingers for their whole life.
  using PointerOverUIQuery = std::function<bool(int fingerId, Vector2 position)>;
  void SetPointerOverUIQuery(PointerOverUIQuery q) { uiQuery_ = std::move(q); }
  bool IsPointerOverUI(int fingerId, Vector2 position) const { return uiQuery_ && uiQuery_(fingerId, position); }

  // Applies the queued events; the Input-phase hook calls it once per frame.
  void Apply();
  std::size_t queuedEventCount() const { return queue_.size(); }

 private:
  enum class EvKind { Touch, MouseButton, MouseMove, Key };
  struct Ev {
    EvKind kind;
    int id = 0;  // finger, button or key
    TouchPhase phase = TouchPhase::Began;
    bool down = false;
    Vector2 position;
  };
  static constexpr int kButtons = 3;
  static bool Flag(const std::array<bool, kKeyCodeCount>& a, KeyCode k) {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeyCodeCount && a[static_cast<std::size_t>(i)];
  }
  Touch* Find(int fingerId);
  // Applies one touch event; false when it must wait for the next frame.
  bool ApplyTouch(const Ev& e);
  // The steps of Apply. Drain holds what this frame's pass over the queue
  // has already changed or held back for the next frame.
  struct Drain;
  void StartFrame();
  void DrainQueue();
  bool TouchOrDefer(const Ev& e, Drain& d);
  void ApplyMouseButton(const Ev& e, Drain& d);
  void ApplyMouseMove(const Ev& e, Drain& d);
  void ApplyKey(const Ev& e, Drain& d);
  // Whether a finger stands in for the left button this frame.
  bool TrackMouseFinger();
  void UpdateButtons(const std::array<bool, kButtons>& before, bool simulated);

  World& world_;
  World::HookId hook_ = 0;
  std::vector<Ev> queue_;
  std::vector<Touch> touches_;
  std::array<bool, kKeyCodeCount> held_{}, down_{}, up_{};
  std::array<bool, kButtons> buttonHeld_{}, buttonDown_{}, buttonUp_{};
  // Buttons held by the real mouse (as opposed to a finger standing in for it).
  std::array<bool, kButtons> mouseHeld_{};
  Vector2 mousePosition_;
  int mouseFinger_ = 0;  // finger driving the simulated mouse button
  bool mouseFingerActive_ = false;
  PointerOverUIQuery uiQuery_;
};

// This frame's input of the current world, with the names game code uses.
namespace Input {
int touchCount();
Touch GetTouch(int index);
const std::vector<Touch>& touches();
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vector3 mousePosition();
bool GetKey(KeyCode k);
bool GetKeyDown(KeyCode k);
bool GetKeyUp(KeyCode k);
bool anyKey();
bool anyKeyDown();
bool touchSupported();

void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
void InjectMouse(bool down, Vector2 position);
void InjectKey(KeyCode code, bool down);
}  // namespace Input

}  // namespace cf
