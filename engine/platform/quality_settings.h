#pragma once
#include <string>
#include <vector>

namespace cf {

// The device's memory as the platform reports it, in megabytes.
namespace SystemInfo {
// Natively the machine's memory; on the web navigator.deviceMemory (4 GB
// when the browser does not say).
int systemMemorySize();
// Phones and browsers share one memory between the processor and the GPU,
// and desktop drivers do not say: the graphics figure is the system one.
int graphicsMemorySize();
// Tests and tools pretend to be another device (0, 0 goes back to the real one).
// The pretence is the current world's: the next run starts on the real machine.
void SetMemoryOverride(int systemMb, int graphicsMb);
}  // namespace SystemInfo

// What one quality level changes in the renderer.
struct QualityLevel {
  std::string name;
  bool shadows = true;        // blob shadows under monsters, trees and the avatar
  float particleScale = 1;    // particles emitted, relative to the effect's own rate
  float resolutionScale = 1;  // drawing-buffer pixels per screen pixel (the browser's canvas)
};

// The project's quality list (Low, Medium, High) and the current level index,
// one level per world (the current one is read and set), High until set.
namespace QualitySettings {
const std::vector<QualityLevel>& levels();
int GetQualityLevel();
void SetQualityLevel(int index);
const QualityLevel& current();
}  // namespace QualitySettings

}  // namespace cf
