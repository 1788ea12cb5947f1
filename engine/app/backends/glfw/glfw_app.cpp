// The native window: GLFW with an OpenGL ES 3.0 context, the GLES3 renderer,
// the mouse as one finger and the keyboard, all fed to the current world.
#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/app/app_loop.h"
#include "engine/app/debug_query.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/backends/gles3/gles3_backend.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_module.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FALLBACK
#include <stb/stb_image_write.h>

namespace cf {

namespace {

// What the GLFW callbacks need, reached through the window's user pointer. It lives on RunNative's
// stack and borrows the config, so it must outlast the window.
struct NativeState {
  GLFWwindow* window = nullptr;
  std::shared_ptr<Gles3Backend> backend;
  bool mouseDown = false;
  const AppConfig* config = nullptr;
  // The window's framebuffer and the part of it the quality level draws.
  int windowWidth = 0, windowHeight = 0;
  // Zero until the first FollowQualityLevel, whose sizes are at least 1, so that first call always
  // applies them.
  int drawWidth = 0, drawHeight = 0;
  // Dpi at full framebuffer resolution; 0 when no world existed at start, and then the screen's
  // dpi is left alone.
  float windowDpi = 0;
};

// Letters, digits, keypad digits and function keys are mapped by offset, so each of these runs
// must stay consecutive in KeyCode: GLFW_KEY_C is two past GLFW_KEY_A and becomes KeyCode::A + 2.
// Unlisted keys give None, which OnKey ignores.
KeyCode MapKey(int key) {
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + key - GLFW_KEY_A);
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + key - GLFW_KEY_0);
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + key - GLFW_KEY_KP_0);
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + key - GLFW_KEY_F1);
  switch (key) {
    case GLFW_KEY_ESCAPE: return KeyCode::Escape;
    case GLFW_KEY_SPACE: return KeyCode::Space;
    case GLFW_KEY_ENTER: return KeyCode::Return;
    case GLFW_KEY_KP_ENTER: return KeyCode::KeypadEnter;
    case GLFW_KEY_BACKSPACE: return KeyCode::Backspace;
    case GLFW_KEY_TAB: return KeyCode::Tab;
    case GLFW_KEY_DELETE: return KeyCode::Delete;
    case GLFW_KEY_INSERT: return KeyCode::Insert;
    case GLFW_KEY_HOME: return KeyCode::Home;
    case GLFW_KEY_END: return KeyCode::End;
    case GLFW_KEY_PAGE_UP: return KeyCode::PageUp;
    case GLFW_KEY_PAGE_DOWN: return KeyCode::PageDown;
    case GLFW_KEY_UP: return KeyCode::UpArrow;
    case GLFW_KEY_DOWN: return KeyCode::DownArrow;
    case GLFW_KEY_LEFT: return KeyCode::LeftArrow;
    case GLFW_KEY_RIGHT: return KeyCode::RightArrow;
    case GLFW_KEY_LEFT_SHIFT: return KeyCode::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT: return KeyCode::RightShift;
    case GLFW_KEY_LEFT_CONTROL: return KeyCode::LeftControl;
    case GLFW_KEY_RIGHT_CONTROL: return KeyCode::RightControl;
    case GLFW_KEY_LEFT_ALT: return KeyCode::LeftAlt;
    case GLFW_KEY_RIGHT_ALT: return KeyCode::RightAlt;
    case GLFW_KEY_MINUS: return KeyCode::Minus;
    case GLFW_KEY_EQUAL: return KeyCode::Equals;
    case GLFW_KEY_KP_ADD: return KeyCode::Plus;
    case GLFW_KEY_COMMA: return KeyCode::Comma;
    case GLFW_KEY_PERIOD: return KeyCode::Period;
    case GLFW_KEY_SLASH: return KeyCode::Slash;
    case GLFW_KEY_BACKSLASH: return KeyCode::Backslash;
    case GLFW_KEY_SEMICOLON: return KeyCode::Semicolon;
    case GLFW_KEY_APOSTROPHE: return KeyCode::Quote;
    case GLFW_KEY_GRAVE_ACCENT: return KeyCode::BackQuote;
    case GLFW_KEY_LEFT_BRACKET: return KeyCode::LeftBracket;
    case GLFW_KEY_RIGHT_BRACKET: return KeyCode::RightBracket;
    default: return KeyCode::None;
  }
}

NativeState* StateOf(GLFWwindow* w) { return static_cast<NativeState*>(glfwGetWindowUserPointer(w)); }

// Window coordinates (top-left origin) to drawn pixels with the origin at the bottom left.
Vector2 ToScreen(GLFWwindow* win, double x, double y) {
  // The cursor is reported in window units, which can differ from drawn pixels, hence the scaling.
  // In a 450x975 window drawn at 900x1950, the point (225, 100) becomes (450, 1750): both axes
  // double, then y is flipped as 1950 - 200.
  int ww = 1, wh = 1;
  glfwGetWindowSize(win, &ww, &wh);
  const NativeState* s = StateOf(win);
  float sx = static_cast<float>(s->drawWidth) / static_cast<float>(ww > 0 ? ww : 1);
  float sy = static_cast<float>(s->drawHeight) / static_cast<float>(wh > 0 ? wh : 1);
  return {static_cast<float>(x) * sx, static_cast<float>(s->drawHeight) - static_cast<float>(y) * sy};
}

// Draws the window at the current quality level's resolution scale, as the
// browser does with its canvas: fewer pixels drawn, stretched over the whole
// window. The screen and its dpi are the drawn ones, so the UI and touches
// follow; checked every frame, since the developer overlay can change the level.
void FollowQualityLevel(NativeState& s) {
  // Without a current world the scale stays 1 and Screen is not touched.
  const bool world = World::CurrentOrNull() != nullptr;
  const float scale = world && s.backend->canScale() ? QualitySettings::current().resolutionScale : 1.0f;
  // A scale of 0.75 turns 900x1950 into 675x1463, since 1462.5 rounds up. The floor of 1 keeps the
  // drawn size usable when the framebuffer is reported as 0x0.
  const int w = std::max(1, static_cast<int>(std::lround(s.windowWidth * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(s.windowHeight * scale)));
  // Runs every frame, so an unchanged size must stop here, before the resizing calls and the log
  // line.
  if (w == s.drawWidth && h == s.drawHeight) return;
  s.drawWidth = w;
  s.drawHeight = h;
  if (world) {
    Screen::SetSize(w, h);
    // Scaled from the stored full-resolution dpi, not from the current one, so repeated level
    // changes do not compound. Drawing 675 of 900 pixels across gives 0.75 of the dpi.
    if (s.windowDpi > 0)
      Screen::SetDpi(s.windowDpi * static_cast<float>(w) / static_cast<float>(std::max(s.windowWidth, 1)));
  }
  s.backend->SetFramebufferSize(w, h);
  s.backend->SetPresentSize(s.windowWidth, s.windowHeight);
  Debug::Log("Drawing " + std::to_string(w) + "x" + std::to_string(h) + " for a " + std::to_string(s.windowWidth) +
             "x" + std::to_string(s.windowHeight) + " window");
}

void OnFramebufferSize(GLFWwindow* w, int fw, int fh) {
  NativeState* s = StateOf(w);
  if (!s) return;
  s->windowWidth = fw;
  s->windowHeight = fh;
  FollowQualityLevel(*s);
}

void OnMouseButton(GLFWwindow* w, int button, int action, int) {
  // GLFW's button callback carries no position, so it is asked for here.
  double x = 0, y = 0;
  glfwGetCursorPos(w, &x, &y);
  NativeState* s = StateOf(w);
  bool down = action == GLFW_PRESS;
  // GLFW numbers the buttons left 0, right 1, middle 2, as the input layer does.
  if (button == GLFW_MOUSE_BUTTON_LEFT) s->mouseDown = down;
  if (button <= 2) RouteMouseButton(s->config->input, button, down, ToScreen(w, x, y));
}

void OnCursor(GLFWwindow* w, double x, double y) { RouteMouseMove(StateOf(w)->config->input, ToScreen(w, x, y)); }

void OnKey(GLFWwindow* w, int key, int, int action, int) {
  // A held key reaches the input layer as one press and one release.
  if (action == GLFW_REPEAT) return;
  KeyCode k = MapKey(key);
  if (k == KeyCode::None) return;
  RouteKey(StateOf(w)->config->input, k, action == GLFW_PRESS);
}

void OnIconify(GLFWwindow* w, int iconified) {
  NativeState* s = StateOf(w);
  if (s && s->config && s->config->onPause) s->config->onPause(iconified != 0);
}

void OnFocus(GLFWwindow* w, int focused) {
  // A button held while the window lost focus would never be released.
  if (!focused) RouteCancelAll(StateOf(w)->config->input);
}

void OnGlfwError(int code, const char* what) {
  Debug::LogWarning(std::string("GLFW error ") + std::to_string(code) + ": " + (what ? what : ""));
}

// Returns false when there are no pixels to read, the file cannot be opened or the encoder reports
// failure.
bool SavePng(const std::string& path, const Gles3Backend& backend) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = backend.ReadPixels(&w, &h);
  if (px.empty()) return false;
  // Opaque: the canvas alpha is not the picture's.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Captures nothing, so it converts to the plain function pointer stb takes; the open file
  // travels as ctx.
  auto write = [](void* ctx, void* data, int size) {
    std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(ctx));
  };
  // Four bytes per pixel with no padding, so a row is w * 4 bytes long.
  int ok = stbi_write_png_to_func(write, f, w, h, 4, px.data(), w * 4);
  std::fclose(f);
  return ok != 0;
}

// Makes up to two attempts and returns null if both fail. Hints persist between glfwCreateWindow
// calls, so the second attempt changes only the sampling and the context API and keeps the rest.
GLFWwindow* OpenWindow(const AppConfig& c) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, c.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_SAMPLES, 4);
  GLFWwindow* w = glfwCreateWindow(c.width, c.height, c.title.c_str(), nullptr, nullptr);
  if (w) return w;
  // Some drivers offer ES contexts only through EGL, or no multisampling.
  glfwWindowHint(GLFW_SAMPLES, 0);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  return glfwCreateWindow(c.width, c.height, c.title.c_str(), nullptr, nullptr);
}

}  // namespace

bool HasWindowSupport() { return true; }

// Each failed setup step releases what was already made, then falls back to the headless loop.
// Once the window loop starts, every way out of it passes through the shutdown at the end.
int RunNative(const AppConfig& config, const FrameFn& frame) {
  // A null reason means headless was asked for, so nothing is logged.
  auto headless = [&](const char* why) {
    if (why) Debug::Log(std::string(why) + ": running headless.");
    int rc = RunHeadless(frame, config.run);
    if (config.onQuit) config.onQuit();
    return rc;
  };
  if (config.headless) return headless(nullptr);
  glfwSetErrorCallback(nullptr);  // a missing display is said once below, not as GLFW noise
  if (!glfwInit()) return headless("No display");
  glfwSetErrorCallback(OnGlfwError);
  NativeState state;
  state.config = &config;
  state.window = OpenWindow(config);
  if (!state.window) {
    glfwTerminate();
    return headless("No OpenGL ES 3 context");
  }
  // The swap interval and the renderer's GL calls act on the current context, so this comes before
  // both.
  glfwMakeContextCurrent(state.window);
  glfwSwapInterval(config.vsync ? 1 : 0);
  state.backend = std::make_shared<Gles3Backend>();
  std::string error;
  if (!state.backend->Init(&error)) {
    Debug::LogError("Renderer: " + error);
    // Released before its window, while the context still exists.
    state.backend.reset();
    glfwDestroyWindow(state.window);
    glfwTerminate();
    return headless("The GL renderer could not start");
  }
  glfwGetFramebufferSize(state.window, &state.windowWidth, &state.windowHeight);
  // Read before FollowQualityLevel can replace it with the scaled value.
  if (World::CurrentOrNull()) state.windowDpi = Screen::dpi();
  FollowQualityLevel(state);
  Graphics::SetBackend(state.backend);

  // Set before the callbacks are registered, because several of them use the state without a null
  // check.
  glfwSetWindowUserPointer(state.window, &state);
  glfwSetFramebufferSizeCallback(state.window, OnFramebufferSize);
  glfwSetMouseButtonCallback(state.window, OnMouseButton);
  glfwSetCursorPosCallback(state.window, OnCursor);
  glfwSetKeyCallback(state.window, OnKey);
  glfwSetWindowIconifyCallback(state.window, OnIconify);
  glfwSetWindowFocusCallback(state.window, OnFocus);

  double last = glfwGetTime();
  long frames = 0;
  int rc = 0;
  while (!glfwWindowShouldClose(state.window)) {
    // Runs the callbacks above, so input and resizes arrive before this frame is computed.
    glfwPollEvents();
    double now = glfwGetTime();
    float dt = config.fixedStep ? config.run.step : static_cast<float>(now - last);
    last = now;
    // A world that only has UI still needs its render layer to draw.
    if (World* w = World::CurrentOrNull()) w->Module<RenderModule>();
    // Placed before the frame so that it already draws at the new size.
    FollowQualityLevel(state);
    // A frame that returns false is neither counted nor shown.
    if (!frame(dt)) break;
    DebugQuery::CountFrame();
    ++frames;
    // Frames are counted from 1, so 60 captures the sixtieth. The capture comes before the swap,
    // after which the back buffer's contents are undefined. Without a path the loop simply goes
    // on.
    if (config.screenshotFrame > 0 && frames >= config.screenshotFrame && !config.screenshotPath.empty()) {
      glFinish();
      if (SavePng(config.screenshotPath, *state.backend)) {
        Debug::Log("Saved " + config.screenshotPath);
      } else {
        Debug::LogError("Could not save " + config.screenshotPath);
        rc = 1;
      }
      break;
    }
    // Tested after the screenshot, so a limit equal to the screenshot frame still saves the
    // picture.
    if (config.run.frames > 0 && frames >= config.run.frames) break;
    glfwSwapBuffers(state.window);
  }
  // The window and renderer still exist while onQuit runs.
  if (config.onQuit) config.onQuit();
  // GL objects go while the context is still current.
  Graphics::SetBackend(nullptr);
  // Graphics has just let go of its share; this drops the one held here, before the window takes
  // the context with it.
  state.backend.reset();
  glfwDestroyWindow(state.window);
  glfwTerminate();
  return rc;
}

}  // namespace cf
