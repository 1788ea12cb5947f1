// The browser loop: a WebGL2 context on #canvas at the device pixel ratio
// (held at 2 unless the page says otherwise), frames from
// requestAnimationFrame, every finger from the touch events, the mouse as one
// finger, keys, and pause when the tab is hidden.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/app/app_loop.h"
#include "engine/app/debug_query.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/web_page.h"
#include "engine/render/backends/gles3/gles3_backend.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_module.h"

// Where the canvas sits in the page (CSS pixels), to turn client coordinates into canvas ones.
// clang-format off
EM_JS(void, cf_js_canvas_origin, (double* x, double* y), {
  var c = Module['canvas'] || document.getElementById('canvas');
  var r = c ? c.getBoundingClientRect() : { left: 0, top: 0 };
  HEAPF64[x >> 3] = r.left;
  HEAPF64[y >> 3] = r.top;
});
// clang-format on

// The page's safe-area insets (CSS pixels) over the canvas, read from a probe
// element padded by env(safe-area-inset-*), or by the page's --cf-safe-*
// variables where it sets them (a notch emulated in a test).
// clang-format off
EM_JS(void, cf_js_safe_insets, (double* out), {
  var p = document.getElementById('cf-safe-probe');
  if (!p) {
    p = document.createElement('div');
    p.id = 'cf-safe-probe';
    p.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;left:0;top:0;' +
      'padding:var(--cf-safe-top, env(safe-area-inset-top)) var(--cf-safe-right, env(safe-area-inset-right)) ' +
      'var(--cf-safe-bottom, env(safe-area-inset-bottom)) var(--cf-safe-left, env(safe-area-inset-left))';
    document.body.appendChild(p);
  }
  var cs = getComputedStyle(p);
  HEAPF64[(out >> 3) + 0] = parseFloat(cs.paddingLeft) || 0;
  HEAPF64[(out >> 3) + 1] = parseFloat(cs.paddingBottom) || 0;
  HEAPF64[(out >> 3) + 2] = parseFloat(cs.paddingRight) || 0;
  HEAPF64[(out >> 3) + 3] = parseFloat(cs.paddingTop) || 0;
});
// clang-format on

// Marks the first drawn frame for the page and for measurements: when it
// came (ms since navigation), the WebAssembly memory then, and how much of it
// the allocator had handed out.
// clang-format off
EM_JS(void, cf_js_first_frame, (double mallocBytes), {
  performance.mark('cf-first-frame');
  Module['firstFrame'] = { ms: performance.now(), memoryBytes: HEAP8.length, mallocBytes: mallocBytes };
  if (typeof cfFirstFrame === 'function') cfFirstFrame(Module['firstFrame']);
});
// clang-format on

// Drawing-buffer pixels per CSS pixel: the page's choice (cfDrawRatio: 2 at
// most, the full ratio with ?fullres), else the device's held at 2. A 3x
// phone drawn at 2x looks as sharp to most eyes and draws less than half the
// pixels, which is the first frame's and every frame's biggest cost.
// clang-format off
EM_JS(double, cf_js_draw_ratio, (), {
  var r = typeof cfDrawRatio === 'function' ? cfDrawRatio() : Math.min(window.devicePixelRatio || 1, 2);
  return r > 0 ? r : 1;
});
// clang-format on

// ?keepmeshes keeps the CPU copies of drawn meshes (to measure what freeing them saves).
// clang-format off
EM_JS(int, cf_js_keep_meshes, (), { return new URLSearchParams(location.search).has('keepmeshes') ? 1 : 0; });
// clang-format on

extern "C" {
// The app's state as JSON, for browser tests (Module.ccall('cf_debug_json', 'string')).
EMSCRIPTEN_KEEPALIVE const char* cf_debug_json() {
  static std::string last;
  last = cf::DebugQuery::Json();
  return last.c_str();
}
// The allocator's figures now, for measurements (Module.ccall('cf_memory_json', 'string')):
// bytes in use, the heap's high-water mark (dlmalloc keeps what it took) and
// the WebAssembly memory size.
EMSCRIPTEN_KEEPALIVE const char* cf_memory_json() {
  static std::string last;
  const struct mallinfo m = mallinfo();
  last = "{\"heap_in_use\":" + std::to_string(m.uordblks) + ",\"heap_high_water\":" + std::to_string(m.arena) +
         ",\"memory\":" + std::to_string(EM_ASM_DOUBLE({ return HEAP8.length; })) + "}";
  return last.c_str();
}
// The tape recorded so far (page URL with ?record), or "" when not recording.
EMSCRIPTEN_KEEPALIVE const char* cf_tape_json() {
  static std::string last;
  last = cf::DebugQuery::TapeJson();
  return last.c_str();
}
}

namespace cf {

namespace {

const char* kCanvas = "#canvas";

struct WebState {
  FrameFn frame;
  AppConfig config;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::shared_ptr<Gles3Backend> backend;
  double last = 0;
  int width = 0, height = 0;
  double cssWidth = 0, cssHeight = 0;
  double left = 0, top = 0;  // canvas origin in the page
  bool hidden = false;
  bool stopped = false;
  // Drawn meshes give up their CPU copies, so a new context cannot have them.
  bool releaseMeshes = true;
  // When the context was lost (ms), 0 while it is fine.
  double lostAt = 0;
  bool lostShown = false;
};
WebState* g_state = nullptr;

// Matches the drawing buffer to the canvas's CSS size times the drawing ratio.
// Screen size, dpi and insets are all in drawing-buffer pixels, so the UI's
// points and touches follow whatever ratio is drawn.
void Resize(WebState& s) {
  double cw = 0, ch = 0;
  emscripten_get_element_css_size(kCanvas, &cw, &ch);
  // The quality level draws fewer pixels on weaker phones; touches still map
  // through the CSS size, so only sharpness changes.
  double dpr = cf_js_draw_ratio() * QualitySettings::current().resolutionScale;
  if (cw <= 0 || ch <= 0) return;
  cf_js_canvas_origin(&s.left, &s.top);
  int w = static_cast<int>(std::lround(cw * dpr)), h = static_cast<int>(std::lround(ch * dpr));
  s.cssWidth = cw;
  s.cssHeight = ch;
  if (w == s.width && h == s.height) return;
  s.width = w;
  s.height = h;
  // The page may have sized the canvas already (it makes the context early):
  // setting the same size again would throw the drawing buffer away.
  int ew = 0, eh = 0;
  emscripten_get_canvas_element_size(kCanvas, &ew, &eh);
  if (ew != w || eh != h) emscripten_set_canvas_element_size(kCanvas, w, h);
  Screen::SetSize(w, h);
  // Insets change with the orientation, so with the size: read them then only.
  double inset[4] = {0, 0, 0, 0};
  cf_js_safe_insets(inset);
  Screen::SetSafeInsets({static_cast<float>(inset[0] * dpr), static_cast<float>(inset[1] * dpr),
                         static_cast<float>(inset[2] * dpr), static_cast<float>(inset[3] * dpr)});

  Screen::SetDpi(static_cast<float>(96.0 * dpr));
  if (s.backend) s.backend->SetFramebufferSize(w, h);
}

// Client (viewport) CSS pixels to drawing-buffer pixels, bottom-left origin.
Vector2 ToScreen(const WebState& s, double clientX, double clientY) {
  double x = clientX - s.left, y = clientY - s.top;
  double sx = s.cssWidth > 0 ? s.width / s.cssWidth : 1.0, sy = s.cssHeight > 0 ? s.height / s.cssHeight : 1.0;
  return {static_cast<float>(x * sx), static_cast<float>(s.height - y * sy)};
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* s = static_cast<WebState*>(user);
  TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                     : type == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                                                          : TouchPhase::Canceled;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    // Browser touch ids can be large; the input layer only needs them distinct.
    RouteTouch(s->config.input, static_cast<int>(t.identifier & 0x7fffffff), phase, ToScreen(*s, t.clientX, t.clientY));
  }
  return EM_TRUE;  // no scrolling, no emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* s = static_cast<WebState*>(user);
  Vector2 p = ToScreen(*s, e->clientX, e->clientY);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    RouteMouseMove(s->config.input, p);
  } else if (e->button <= 2) {
    // The browser numbers the middle button 1 and the right one 2; engines use 2 and 1.
    int button = e->button == 0 ? 0 : e->button == 1 ? 2 : 1;
    RouteMouseButton(s->config.input, button, type == EMSCRIPTEN_EVENT_MOUSEDOWN, p);
  }
  return EM_TRUE;
}

KeyCode MapCode(const char* code) {
  std::string c = code;
  if (c.size() == 4 && c.compare(0, 3, "Key") == 0 && c[3] >= 'A' && c[3] <= 'Z')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c[3] - 'A'));
  if (c.size() == 6 && c.compare(0, 5, "Digit") == 0 && c[5] >= '0' && c[5] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c[5] - '0'));
  if (c.size() == 7 && c.compare(0, 6, "Numpad") == 0 && c[6] >= '0' && c[6] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (c[6] - '0'));
  if (c.size() >= 2 && c[0] == 'F' && c[1] >= '1' && c[1] <= '9') {
    int n = std::atoi(c.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
  }
  // clang-format off
  static const struct {
    const char* code;
    KeyCode key;
  } table[] = {{"Escape", KeyCode::Escape},       {"Space", KeyCode::Space},
               {"Enter", KeyCode::Return},        {"NumpadEnter", KeyCode::KeypadEnter},
               {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},
               {"Delete", KeyCode::Delete},       {"Insert", KeyCode::Insert},
               {"Home", KeyCode::Home},           {"End", KeyCode::End},
               {"PageUp", KeyCode::PageUp},       {"PageDown", KeyCode::PageDown},
               {"ArrowUp", KeyCode::UpArrow},     {"ArrowDown", KeyCode::DownArrow},
               {"ArrowLeft", KeyCode::LeftArrow}, {"ArrowRight", KeyCode::RightArrow},
               {"ShiftLeft", KeyCode::LeftShift}, {"ShiftRight", KeyCode::RightShift},
               {"ControlLeft", KeyCode::LeftControl}, {"ControlRight", KeyCode::RightControl},
               {"AltLeft", KeyCode::LeftAlt},     {"AltRight", KeyCode::RightAlt},
               {"Minus", KeyCode::Minus},         {"Equal", KeyCode::Equals},
               {"NumpadAdd", KeyCode::Plus},      {"Comma", KeyCode::Comma},
               {"Period", KeyCode::Period},       {"Slash", KeyCode::Slash},
               {"Backslash", KeyCode::Backslash}, {"Semicolon", KeyCode::Semicolon},
               {"Quote", KeyCode::Quote},         {"Backquote", KeyCode::BackQuote},
               {"BracketLeft", KeyCode::LeftBracket}, {"BracketRight", KeyCode::RightBracket}};
  // clang-format on
  for (const auto& t : table)
    if (c == t.code) return t.key;
  return KeyCode::None;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  if (e->repeat) return EM_FALSE;
  KeyCode k = MapCode(e->code);
  if (k == KeyCode::None) return EM_FALSE;
  RouteKey(static_cast<WebState*>(user)->config.input, k, type == EMSCRIPTEN_EVENT_KEYDOWN);
  // Browser shortcuts (reload, zoom, developer tools) keep working.
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  auto* s = static_cast<WebState*>(user);
  bool hidden = e->hidden != 0;
  if (hidden == s->hidden) return EM_FALSE;
  s->hidden = hidden;
  if (hidden) RouteCancelAll(s->config.input);
  if (s->config.onPause) s->config.onPause(hidden);
  // Coming back: do not count the time away as one long frame.
  s->last = emscripten_get_now();
  return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
  RouteCancelAll(static_cast<WebState*>(user)->config.input);
  return EM_FALSE;
}

const char* OnBeforeUnload(int, const void*, void* user) {
  auto* s = static_cast<WebState*>(user);
  if (s->config.onQuit && !s->stopped) {
    s->stopped = true;
    s->config.onQuit();
  }
  return nullptr;
}

// A lost context (driver reset, GPU process restart) usually comes back: draw
// nothing meanwhile, then rebuild the renderer; say so only when it stays lost.
EM_BOOL OnContextLost(int, const void*, void* user) {
  auto* s = static_cast<WebState*>(user);
  s->lostAt = emscripten_get_now();
  Graphics::SetBackend(std::make_shared<NullRenderBackend>());
  s->backend.reset();
  Debug::LogWarning("WebGL context lost; waiting for it to come back");
  return EM_TRUE;  // asks the browser to restore it
}

EM_BOOL OnContextRestored(int, const void*, void* user) {
  auto* s = static_cast<WebState*>(user);
  if (s->releaseMeshes) {
    // The meshes drawn so far lived only in the lost context: start again from
    // the save (written after every change, and by the quit the unload runs).
    Debug::LogWarning("WebGL context restored; reloading the page to rebuild the meshes");
    emscripten_run_script("location.reload()");
    return EM_TRUE;
  }
  emscripten_webgl_make_context_current(s->context);
  auto backend = std::make_shared<Gles3Backend>();
  std::string error;
  if (!backend->Init(&error)) {
    ShowPageError("The renderer could not restart: " + error);
    return EM_TRUE;
  }
  backend->SetReleaseCpuMeshes(s->releaseMeshes);
  s->backend = backend;
  s->width = s->height = 0;  // resize again, which also sizes the new backend
  Resize(*s);
  Graphics::SetBackend(backend);
  s->lostAt = 0;
  Debug::Log("WebGL context restored");
  return EM_TRUE;
}

void Frame(void* user) {
  auto* s = static_cast<WebState*>(user);
  if (s->stopped) return;
  double now = emscripten_get_now();
  float dt = static_cast<float>((now - s->last) / 1000.0);
  s->last = now;
  if (dt < 0) dt = 0;
  Resize(*s);
  if (s->lostAt > 0 && !s->lostShown && now - s->lostAt > 3000) {
    s->lostShown = true;
    ShowPageError("The graphics context was lost. Reload the page to continue.");
  }
  emscripten_webgl_make_context_current(s->context);
  // A world that only has UI still needs its render layer to draw.
  if (World* w = World::CurrentOrNull()) w->Module<RenderModule>();
  bool go = false;
  try {
    go = s->frame(dt);
  } catch (const std::exception& e) {
    ShowPageError(std::string("The game stopped: ") + e.what());
  } catch (...) {
    ShowPageError("The game stopped on an unknown error.");
  }
  DebugQuery::CountFrame();
  if (DebugQuery::frames() == 1) cf_js_first_frame(static_cast<double>(mallinfo().uordblks));
  if (!go) {
    s->stopped = true;
    if (s->config.onQuit) s->config.onQuit();
    emscripten_cancel_main_loop();
  }
}

}  // namespace

bool HasWindowSupport() { return true; }

int RunNative(const AppConfig& config, const FrameFn& frame) { return RunWeb(config, frame); }

int RunWeb(const AppConfig& config, const FrameFn& frame) {
  if (g_state) {
    Debug::LogError("RunWeb called twice");
    return 1;
  }
  EM_ASM(performance.mark('cf-loop-start'));
  g_state = new WebState();  // lives for the page's life
  WebState& s = *g_state;
  s.frame = frame;
  s.config = config;

  // The page makes its context early with these same attributes (index.html,
  // cfEarlyContext); the browser hands that one back here.
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  // The renderer uses core WebGL2 only; turning on every extension the
  // browser offers costs tens of ms at start.
  attrs.enableExtensionsByDefault = EM_FALSE;
  // The canvas gets its size first, so the drawing buffer is made once.
  Resize(s);
  s.context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (s.context <= 0) {
    ShowPageError("WebGL 2 is not available: the game cannot draw in this browser.");
    return 1;
  }
  emscripten_webgl_make_context_current(s.context);
  s.backend = std::make_shared<Gles3Backend>();
  std::string error;
  if (!s.backend->Init(&error)) {
    ShowPageError("The renderer could not start: " + error);
    return 1;
  }
  s.releaseMeshes = cf_js_keep_meshes() == 0;
  s.backend->SetReleaseCpuMeshes(s.releaseMeshes);
  s.backend->SetFramebufferSize(s.width, s.height);
  Graphics::SetBackend(s.backend);
  EM_ASM(performance.mark('cf-renderer-ready'));

  emscripten_set_touchstart_callback(kCanvas, &s, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, &s, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, &s, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, &s, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, &s, EM_TRUE, OnMouse);
  // Up and move on the whole document: a drag that leaves the canvas still ends.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &s, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &s, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &s, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &s, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(&s, EM_TRUE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &s, EM_TRUE, OnBlur);
  emscripten_set_beforeunload_callback(&s, OnBeforeUnload);
  emscripten_set_webglcontextlost_callback(kCanvas, &s, EM_TRUE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, &s, EM_TRUE, OnContextRestored);

  s.last = emscripten_get_now();
  // Never returns: the browser calls Frame on every animation frame and the
  // caller's stack (its world) stays alive.
  emscripten_set_main_loop_arg(Frame, &s, 0, EM_TRUE);
  return 0;
}

}  // namespace cf
