/*
 * Holds one world's gestures and, in each Input phase, feeds them the touches the UI has not
 * claimed. Process settles who owns a finger when it goes down, drops gestures whose owner is
 * gone, then walks a copy of the list, because listeners may add or remove gestures on the way. It
 * reads the touches InputModule prepared for the frame, so that module's hook has to run first. A
 * scene unload resets or clears the list according to LevelUnloadOption.
 */
#include "engine/input/gesture_recognizers.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/input/input.h"

namespace cf {

GestureRecognizers::GestureRecognizers(World& w) : world_(w) {
  InputModule::Of(w);  // the snapshot hook must exist before ours runs
  hook_ = w.AddHook(
      FramePhase::Input, [this] { Process(); }, kGestureHookOrder);
  unloadListener_ = w.scenes().sceneUnloaded.AddListener([this](Scene*) { OnSceneUnloaded(); });
}

// Both callbacks capture this, so they have to be taken back before the object goes.
GestureRecognizers::~GestureRecognizers() {
  world_.RemoveHook(hook_);
  world_.scenes().sceneUnloaded.RemoveListener(unloadListener_);
}

GestureRecognizers& GestureRecognizers::Instance() { return Of(World::Current()); }

bool GestureRecognizers::AddGesture(std::shared_ptr<GestureRecognizer> gesture, Component* owner) {
  if (!gesture || Contains(gesture.get())) return false;
  // An empty owner handle alone could mean no owner or a destroyed one; hasOwner tells them apart.
  gestures_.push_back(Entry{std::move(gesture), Ref<Component>(owner), owner != nullptr});
  return true;
}

bool GestureRecognizers::RemoveGesture(const std::shared_ptr<GestureRecognizer>& gesture) {
  return RemoveGesture(gesture.get());
}

bool GestureRecognizers::RemoveGesture(GestureRecognizer* gesture) {
  if (!gesture) return false;
  auto it =
      std::find_if(gestures_.begin(), gestures_.end(), [&](const Entry& e) { return e.gesture.get() == gesture; });
  if (it == gestures_.end()) return false;
  gestures_.erase(it);
  return true;
}

bool GestureRecognizers::Contains(const GestureRecognizer* gesture) const {
  return std::any_of(gestures_.begin(), gestures_.end(), [&](const Entry& e) { return e.gesture.get() == gesture; });
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizers::Gestures() const {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  for (const Entry& e : gestures_) out.push_back(e.gesture);
  return out;
}

void GestureRecognizers::ResetState(bool clearGestures) {
  // Reset is virtual, so the walk uses a copy that stays valid if an override changes the list.
  auto all = gestures_;
  for (Entry& e : all) e.gesture->Reset();
  if (clearGestures) gestures_.clear();
}

void GestureRecognizers::OnSceneUnloaded() {
  // The option is read at the unload itself, whichever scene goes; gestures in progress are
  // dropped without a Cancelled update.
  switch (LevelUnloadOption) {
    case GestureLevelUnloadOption::Nothing: break;
    case GestureLevelUnloadOption::ResetGestureState: ResetState(false); break;
    case GestureLevelUnloadOption::ClearAllGestures: ResetState(true); break;
  }
}

bool GestureRecognizers::IsTouchClaimedByUI(int fingerId) const {
  return std::find(uiFingers_.begin(), uiFingers_.end(), fingerId) != uiFingers_.end();
}

void GestureRecognizers::DropDeadOwners() {
  gestures_.erase(
      std::remove_if(gestures_.begin(), gestures_.end(), [](const Entry& e) { return e.hasOwner && !e.owner; }),
      gestures_.end());
}

void GestureRecognizers::Process() {
  InputModule& input = InputModule::Of(world_);
  const auto& all = input.touches();

  // A finger is the UI's or the gestures' from the moment it goes down to its end.
  std::vector<Touch> free;
  free.reserve(all.size());
  for (const Touch& t : all) {
    if (t.phase == TouchPhase::Began) {
      // Finger ids are reused, so an old claim is cleared before the UI is asked about the new
      // touch.
      uiFingers_.erase(std::remove(uiFingers_.begin(), uiFingers_.end(), t.fingerId), uiFingers_.end());
      if (input.IsPointerOverUI(t.fingerId, t.position)) uiFingers_.push_back(t.fingerId);
    }
    if (!IsTouchClaimedByUI(t.fingerId)) free.push_back(t);
  }
  // Claims are released only after the free list is built; otherwise the gestures would receive
  // the end of a touch that belonged to the UI.
  uiFingers_.erase(std::remove_if(uiFingers_.begin(), uiFingers_.end(),
                                  [&](int id) {
                                    const Touch* t = input.FindTouch(id);
                                    return !t || t->ended();
                                  }),
                   uiFingers_.end());

  DropDeadOwners();
  if (gestures_.empty()) return;
  // Unscaled time keeps velocities in real seconds when the game is slowed or paused through
  // timeScale.
  const float dt = world_.time().unscaledDeltaTime;
  // The gestures of the frame's start, on a copy whose storage is kept between frames.
  std::vector<Entry> snapshot;
  snapshot.swap(snapshot_);
  snapshot.assign(gestures_.begin(), gestures_.end());
  for (Entry& e : snapshot) {
    // A listener called earlier in this loop may have destroyed the owner.
    if (e.hasOwner && !e.owner) continue;
    if (!Contains(e.gesture.get())) continue;  // removed by an earlier listener this frame
    GestureRecognizer* g = e.gesture.get();
    world_.Guard("gesture", [&] { g->ProcessTouches(free, dt); });
  }
  // Clearing lets go of removed gestures now instead of next frame, while the storage is kept.
  snapshot.clear();
  snapshot_.swap(snapshot);
}

}  // namespace cf
