/*
 * Builds JSON text that describes the running game, for reading from outside. Json() starts from
 * the object the installed provider returns, writes the host's own values over it, and lists the
 * buttons that can be tapped. The two providers and the frame count are process-wide, so they do
 * not belong to any one world.
 */
#include "engine/app/debug_query.h"

#include <exception>

#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/storage/json.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_factory.h"

namespace cf::DebugQuery {

namespace {
// A function-local static is built on first use, so a provider can be installed even while other
// statics are still being set up.
Provider& Slot() {
  static Provider p;
  return p;
}
Provider& TapeSlot() {
  static Provider p;
  return p;
}
long g_frames = 0;

cf::Json TappableButtons() {
  cf::Json list = cf::Json::array();
  World* w = World::CurrentOrNull();
  if (!w) return list;
  for (Button* b : w->FindObjectsOfType<Button>()) {
    GameObject* go = b->gameObject();
    if (!ui::CanTap(*w, go)) continue;
    Vector2 c = ui::ScreenCenter(go);
    // What the button says, so a test can read the screen's language.
    const Text* label = go->GetComponentInChildren<Text>();
    const Rect r = RectTransform::Of(go)->screenRect();
    list.push_back({{"name", b->name()},
                    {"x", c.x},
                    {"y", c.y},
                    {"interactable", b->IsInteractable()},
                    {"rect", {r.x, r.y, r.width, r.height}},
                    {"label", label ? label->text : std::string()}});
  }
  return list;
}
}  // namespace

void SetProvider(Provider provider) { Slot() = std::move(provider); }

std::string Json() {
  cf::Json j = cf::Json::object();
  if (Slot()) {
    // A provider that throws a std::exception costs its own members alone; the host's values below
    // are still reported.
    try {
      std::string text = Slot()();
      std::optional<cf::Json> parsed = ParseJson(text);
      if (parsed && parsed->is_object())
        j = std::move(*parsed);
      else
        j["provider"] = text;
    } catch (const std::exception& e) {
      j["error"] = e.what();
    }
  }
  // Written after the provider's members, so a provider that also uses "drawn_frames" loses its
  // value to this one.
  j["drawn_frames"] = g_frames;
  j["screen"] = {Screen::width(), Screen::height()};
  j["dpi"] = Screen::dpi();
  // What the page's safe-area insets came to (pixels: left, bottom, right, top).
  const Screen::Insets in = Screen::safeInsets();
  j["safe_insets"] = {in.left, in.bottom, in.right, in.top};
  // The colour an empty view shows (the sky), for pictures checked for void.
  if (World::CurrentOrNull())
    if (Camera* cam = Camera::main()) {
      const Color c = cam->backgroundColor;
      j["sky"] = {c.r, c.g, c.b};
    }
  // Guarded on its own, so an error while listing buttons still leaves the rest of the report.
  try {
    j["buttons"] = TappableButtons();
  } catch (const std::exception& e) {
    j["buttons_error"] = e.what();
  }
  return DumpJson(j);
}

void SetTapeProvider(Provider provider) { TapeSlot() = std::move(provider); }

std::string TapeJson() { return TapeSlot() ? TapeSlot()() : std::string(); }

void CountFrame() { ++g_frames; }
long frames() { return g_frames; }

}  // namespace cf::DebugQuery
