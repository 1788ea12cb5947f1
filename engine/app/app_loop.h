#pragma once
// One frame function, three ways to drive it: a fixed-step headless loop, a
// native GLFW window, and the browser's animation frames. The frame function
// gets the real seconds since the previous frame (the fixed step headless)
// and returns false to stop.
//
//   cf::AppConfig cfg = cf::ParseAppArgs(argc, argv);
//   cfg.onPause = [&](bool p) { world.Pause(p); };
//   return cf::RunApp(cfg, [&](float dt) { world.Tick(dt); return !world.quitRequested(); });
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace cf {

using FrameFn = std::function<bool(float dt)>;

// Where the window or the page sends input. Positions are screen pixels with
// the origin at the bottom left. Unset members go straight to the current
// world's InputModule; an app that records its input routes it through itself.
struct InputRouting {
  std::function<void(int fingerId, TouchPhase phase, Vector2 position)> touch;
  // The left mouse button (the input layer makes it a finger).
  std::function<void(bool down, Vector2 position)> mouse;
  std::function<void(Vector2 position)> mouseMove;
  std::function<void(KeyCode key, bool down)> key;
  // Focus lost or page hidden: every finger, key and button is let go.
  std::function<void()> cancelAll;
};

struct HeadlessOptions {
  // Stops after this many frames / seconds of fixed steps (0: only when the frame function says so).
  long frames = 0;
  double seconds = 0;
  float step = 1.0f / 60.0f;
};

struct AppConfig {
  std::string title = "Critterfield";
  // Window size in screen units (portrait); the framebuffer may be larger on high-density screens.
  int width = 450;
  int height = 975;
  bool resizable = true;
  bool vsync = true;
  // Run without a window even when the build has one.
  bool headless = false;
  // Windowed runs step by run.step instead of the real time between frames
  // (repeatable screenshots and recordings).
  bool fixedStep = false;
  HeadlessOptions run;
  // Native only: after this frame, save the window's pixels as a PNG and stop (0: never).
  long screenshotFrame = 0;
  std::string screenshotPath;
  // Called when the app goes to the background / comes back (window minimised, tab hidden).
  std::function<void(bool paused)> onPause;
  // Called once when the window is closed or the page unloads, before the loop ends.
  std::function<void()> onQuit;
  InputRouting input;
};

// Sends one event the way config.input says (used by the window and page loops).
void RouteTouch(const InputRouting& r, int fingerId, TouchPhase phase, Vector2 position);
void RouteMouse(const InputRouting& r, bool down, Vector2 position);
void RouteMouseButton(const InputRouting& r, int button, bool down, Vector2 position);
void RouteMouseMove(const InputRouting& r, Vector2 position);
void RouteKey(const InputRouting& r, KeyCode key, bool down);
void RouteCancelAll(const InputRouting& r);

// Reads --headless, --frames N, --seconds S, --step S, --fixed-step, --size WxH,
// --screenshot PATH [--screenshot-frame N]; leaves other arguments alone.
AppConfig ParseAppArgs(int argc, const char* const* argv, AppConfig base = {});

// Fixed steps until the options or the frame function stop it. Returns 0.
int RunHeadless(const FrameFn& frame, const HeadlessOptions& options);
// A GLFW window with the GLES3 renderer, mouse as one finger, keys. Without a
// display (or without window support in this build) it says so in one log
// line and runs headless with config.run. Returns the process exit code.
int RunNative(const AppConfig& config, const FrameFn& frame);
// The browser loop (emscripten only). It does not return: the page calls the
// frame function on every animation frame, and the caller's stack (its world)
// stays alive. Elsewhere it is RunNative.
int RunWeb(const AppConfig& config, const FrameFn& frame);
// Web in the browser build, else native unless headless is asked.
int RunApp(const AppConfig& config, const FrameFn& frame);

// Whether this build can open a window (GLFW + GLES3, or the browser).
bool HasWindowSupport();

}  // namespace cf
