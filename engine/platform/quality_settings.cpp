#include "engine/platform/quality_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#if defined(__EMSCRIPTEN__)
// navigator.deviceMemory in GB (rounded down by the browser), 0 when hidden.
// clang-format off
EM_JS(double, cf_js_device_memory, (), { return (typeof navigator !== 'undefined' && navigator.deviceMemory) || 0; });
// clang-format on
#endif

namespace cf {

namespace {
// Each world has its own level and pretend device: a test that boots a small
// phone, or cycles the level, leaves the next run on the real machine at High.
struct QualityState : WorldModule {
  explicit QualityState(World&) {}
  int level = 2;
  int overrideSystem = 0, overrideGraphics = 0;
};
QualityState& State() { return World::Current().Module<QualityState>(); }

int MachineMemoryMb() {
#if defined(__EMSCRIPTEN__)
  // Browsers that do not report their memory are taken as a 4 GB phone.
  constexpr double kDefaultBrowserGb = 4;
  const double reported = cf_js_device_memory();
  const double gb = reported > 0 ? reported : kDefaultBrowserGb;
  return static_cast<int>(std::lround(gb * 1024));
#elif defined(__unix__) || defined(__APPLE__)
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 4096;
  return static_cast<int>(std::min<long long>(static_cast<long long>(pages) * size / (1024 * 1024), 1 << 30));
#else
  return 4096;
#endif
}
}  // namespace

namespace SystemInfo {
int systemMemorySize() {
  const int mb = State().overrideSystem;
  return mb > 0 ? mb : MachineMemoryMb();
}
int graphicsMemorySize() {
  const int mb = State().overrideGraphics;
  return mb > 0 ? mb : systemMemorySize();
}
void SetMemoryOverride(int systemMb, int graphicsMb) {
  QualityState& s = State();
  s.overrideSystem = systemMb;
  s.overrideGraphics = graphicsMb;
}
}  // namespace SystemInfo

namespace QualitySettings {
const std::vector<QualityLevel>& levels() {
  static const std::vector<QualityLevel> list{
      {"Low", false, 0.4f, 0.6f},
      {"Medium", true, 0.7f, 0.8f},
      {"High", true, 1.0f, 1.0f},
  };
  return list;
}
int GetQualityLevel() { return State().level; }
void SetQualityLevel(int index) { State().level = std::clamp(index, 0, static_cast<int>(levels().size()) - 1); }
const QualityLevel& current() { return levels()[static_cast<std::size_t>(State().level)]; }
}  // namespace QualitySettings

}  // namespace cf
