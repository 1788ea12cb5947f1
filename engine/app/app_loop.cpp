/*
 * Turns command-line arguments into an AppConfig, passes input events on and picks the loop that
 * drives the frame function. An event goes to the matching InputRouting handler when one is set,
 * otherwise to the current world's InputModule, and is dropped when there is no world. RunApp
 * picks the browser, headless or native loop; the window-less RunNative ends up in RunHeadless as
 * well.
 */
#include "engine/app/app_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/app/debug_query.h"

namespace cf {

AppConfig ParseAppArgs(int argc, const char* const* argv, AppConfig cfg) {
  // Steps i onto the value, so the loop does not read it again as a flag. A flag that comes last
  // yields null and leaves its setting alone.
  auto value = [&](int& i) -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      cfg.headless = true;
    } else if (a == "--fixed-step") {
      cfg.fixedStep = true;
    } else if (a == "--frames") {
      if (const char* v = value(i)) cfg.run.frames = std::atol(v);
    } else if (a == "--seconds") {
      if (const char* v = value(i)) cfg.run.seconds = std::atof(v);
    } else if (a == "--step") {
      if (const char* v = value(i)) {
        float s = static_cast<float>(std::atof(v));
        // Text that is not a number parses as 0, so it keeps the earlier step too.
        if (s > 0) cfg.run.step = s;
      }
    } else if (a == "--size") {
      if (const char* v = value(i)) {
        int w = 0, h = 0;
        // Both numbers must parse and be positive: "450x975" sets both sizes, "450" sets neither.
        if (std::sscanf(v, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
          cfg.width = w;
          cfg.height = h;
        }
      }
    } else if (a == "--screenshot") {
      if (const char* v = value(i)) {
        cfg.screenshotPath = v;
        // A path alone would never be used with frame 0, so a frame is filled in; one given
        // earlier is kept and one given later replaces it.
        if (cfg.screenshotFrame <= 0) cfg.screenshotFrame = 60;
      }
    } else if (a == "--screenshot-frame") {
      if (const char* v = value(i)) cfg.screenshotFrame = std::atol(v);
    }
  }
  return cfg;
}

namespace {
InputModule* CurrentInput() {
  World* w = World::CurrentOrNull();
  return w ? &InputModule::Of(*w) : nullptr;
}
}  // namespace

void RouteTouch(const InputRouting& r, int fingerId, TouchPhase phase, Vector2 p) {
  if (r.touch)
    r.touch(fingerId, phase, p);
  else if (InputModule* in = CurrentInput())
    in->InjectTouch(fingerId, phase, p);
}

void RouteMouse(const InputRouting& r, bool down, Vector2 p) {
  if (r.mouse)
    r.mouse(down, p);
  else if (InputModule* in = CurrentInput())
    in->InjectMouse(down, p);
}

void RouteMouseButton(const InputRouting& r, int button, bool down, Vector2 p) {
  if (button == 0) return RouteMouse(r, down, p);
  // Other buttons never act as a finger; they go to the input layer as they are.
  if (InputModule* in = CurrentInput()) in->InjectMouseButton(button, down, p);
}

void RouteMouseMove(const InputRouting& r, Vector2 p) {
  if (r.mouseMove)
    r.mouseMove(p);
  else if (InputModule* in = CurrentInput())
    in->InjectMouseMove(p);
}

void RouteKey(const InputRouting& r, KeyCode key, bool down) {
  if (r.key)
    r.key(key, down);
  else if (InputModule* in = CurrentInput())
    in->InjectKey(key, down);
}

void RouteCancelAll(const InputRouting& r) {
  if (r.cancelAll)
    r.cancelAll();
  else if (InputModule* in = CurrentInput())
    in->CancelAll();
}

int RunHeadless(const FrameFn& frame, const HeadlessOptions& o) {
  float step = o.step > 0 ? o.step : 1.0f / 60.0f;
  double elapsed = 0;
  for (long n = 0;; ++n) {
    // Tested before the frame runs: a limit of 3 runs n = 0, 1 and 2.
    if (o.frames > 0 && n >= o.frames) break;
    // The small margin absorbs rounding in the running sum, which could otherwise cost an extra
    // frame. With seconds 1 and step 0.25 the loop stops after four frames.
    if (o.seconds > 0 && elapsed >= o.seconds - 1e-9) break;
    if (!frame(step)) break;
    DebugQuery::CountFrame();
    elapsed += step;
  }
  return 0;
}

#if !defined(CF_HAVE_WINDOW) && !defined(__EMSCRIPTEN__)
bool HasWindowSupport() { return false; }

int RunNative(const AppConfig& config, const FrameFn& frame) {
  if (!config.headless) Debug::Log("This build has no window support: running headless.");
  int rc = RunHeadless(frame, config.run);
  // RunHeadless sees only the options, so its callers run onQuit.
  if (config.onQuit) config.onQuit();
  return rc;
}
#endif

#if !defined(__EMSCRIPTEN__)
int RunWeb(const AppConfig& config, const FrameFn& frame) { return RunNative(config, frame); }
#endif

int RunApp(const AppConfig& config, const FrameFn& frame) {
#if defined(__EMSCRIPTEN__)
  return RunWeb(config, frame);
#else
  if (config.headless) {
    int rc = RunHeadless(frame, config.run);
    if (config.onQuit) config.onQuit();
    return rc;
  }
  return RunNative(config, frame);
#endif
}

}  // namespace cf
