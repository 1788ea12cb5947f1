#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace cf {

// A named call placed on a clip's timeline. When playback crosses `time`
// (seconds into the clip) the animator sends `functionName` to its object.
// The parameters ride along for receivers that read
// Animator::currentAnimationEvent() or listen to Animator::onAnimationEvent.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

// A motion of known length with events on its timeline. There is no pose data:
// models pose themselves procedurally from the animator's state and time.
class AnimationClip : public Asset {
 public:
  AnimationClip() = default;
  AnimationClip(std::string clipName, float lengthSeconds, bool looping = false);

  // Length in seconds at speed 1; 0 is allowed (an instant clip).
  float length = 0;
  bool isLooping = false;
  float frameRate = 30;

  // Keeps events sorted by time; events at equal times keep insertion order.
  // Times are clamped into [0, length].
  void AddEvent(AnimationEvent e);
  void AddEvent(float time, std::string functionName) {
    AddEvent(AnimationEvent{time, std::move(functionName), {}, 0, 0});
  }
  void SetEvents(std::vector<AnimationEvent> events);
  const std::vector<AnimationEvent>& events() const { return events_; }

  static std::shared_ptr<AnimationClip> Create(std::string name, float lengthSeconds, bool looping = false) {
    return std::make_shared<AnimationClip>(std::move(name), lengthSeconds, looping);
  }

 private:
  std::vector<AnimationEvent> events_;
};

}  // namespace cf
