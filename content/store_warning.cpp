/*
 * Shows a label while the preference store has writes pending, and folds a store's counters into a
 * run summary. AddStoreWarning builds the label hidden; Update then polls the backend and switches
 * it.
 */
#include "content/store_warning.h"

#include "content/ui_kit.h"
#include "engine/storage/player_prefs.h"

namespace cf::content {

void StoreWarning::Update() {
  if (!line) return;
  const bool failing = PlayerPrefs::Backend()->pendingWriteCount() > 0;
  if (line->gameObject()->activeSelf() != failing) line->gameObject()->SetActive(failing);
}

StoreWarning* AddStoreWarning(Transform* canvas) {
#if defined(__EMSCRIPTEN__)
  (void)canvas;
  return nullptr;
#else
  Text* text = kit::Label("StoreWarning", canvas, StoreWarning::MESSAGE, 40, {1200, 120}, {0.5f, 0.03f}, {},
                          Color(0.85f, 0.1f, 0.1f, 1));
  // Sits on the canvas, not on the label, so hiding the label does not also stop Update.
  auto* warning = canvas->gameObject()->AddComponent<StoreWarning>();
  warning->line = Ref<Text>(text);
  text->gameObject()->SetActive(false);
  return warning;
#endif
}

int AddStoreFigures(const PrefStore& store, Json& summary) {
  // The last recorded total is the baseline: with 2 recorded and 5 now, errors grows by 3.
  const auto before = summary.value("store_errors", std::uint64_t{0});
  const auto now = store.errorCount();
  const auto errors = summary.value("errors", std::int64_t{0});
  summary["errors"] = errors + static_cast<std::int64_t>(now - before);
  summary["store_errors"] = now;
  summary["store_lost_writes"] = store.pendingWriteCount();
  return static_cast<int>(store.pendingWriteCount());
}

}  // namespace cf::content
