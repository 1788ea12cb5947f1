/*
 * Builds clips and keeps each clip's events ordered by time; clamping uses the length at
 * insertion, so set the length before adding events.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace cf {

AnimationClip::AnimationClip(std::string clipName, float lengthSeconds, bool looping)
    : length(std::max(0.0f, lengthSeconds)), isLooping(looping) {
  name = std::move(clipName);
}

void AnimationClip::AddEvent(AnimationEvent e) {
  e.time = std::clamp(e.time, 0.0f, std::max(0.0f, length));
  auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(at, std::move(e));
}

// Goes through AddEvent one by one, so an unsorted list ends up sorted and clamped.
void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
  events_.clear();
  for (auto& e : events) AddEvent(std::move(e));
}

}  // namespace cf
