#pragma once
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/gesture_recognizer.h"

namespace cf {

class Component;

// What happens to registered gestures when a scene unloads.
enum class GestureLevelUnloadOption {
  Nothing,            // gestures stay registered and keep their state
  ResetGestureState,  // gestures stay registered, in-progress ones drop their fingers
  ClearAllGestures,   // every gesture is removed (the default)
};

// The world's registered gestures. Once per frame, in the Input phase after
// the UI has had its turn, it hands every enabled gesture the touches that did
// not start on an interactive UI element, in registration order.
class GestureRecognizers : public WorldModule {
 public:
  explicit GestureRecognizers(World& w);
  ~GestureRecognizers() override;
  static GestureRecognizers& Of(World& w) { return w.Module<GestureRecognizers>(); }
  // The current world's registry.
  static GestureRecognizers& Instance();

  // Registers a gesture (once; false when it already was). With an owner, the
  // gesture is dropped when the owner is destroyed, so its listeners cannot
  // outlive the component they call.
  bool AddGesture(std::shared_ptr<GestureRecognizer> gesture, Component* owner = nullptr);
  // Unregisters without an update; false when it was not registered.
  bool RemoveGesture(const std::shared_ptr<GestureRecognizer>& gesture);
  bool RemoveGesture(GestureRecognizer* gesture);
  bool Contains(const GestureRecognizer* gesture) const;
  std::vector<std::shared_ptr<GestureRecognizer>> Gestures() const;

  GestureLevelUnloadOption LevelUnloadOption = GestureLevelUnloadOption::ClearAllGestures;
  // Resets every gesture, and unregisters them all when asked.
  void ResetState(bool clearGestures);

  // True while the finger belongs to the UI (it went down on an interactive element).
  bool IsTouchClaimedByUI(int fingerId) const;

  // Runs the gestures on the current snapshot; the Input-phase hook calls it.
  void Process();

 private:
  struct Entry {
    std::shared_ptr<GestureRecognizer> gesture;
    Ref<Component> owner;
    bool hasOwner = false;
  };
  void OnSceneUnloaded();
  void DropDeadOwners();
  World& world_;
  World::HookId hook_ = 0;
  ListenerId unloadListener_ = 0;
  std::vector<Entry> gestures_;
  std::vector<Entry> snapshot_;  // storage for Process's copy
  std::vector<int> uiFingers_;
};

}  // namespace cf
