#pragma once
// Store health as the player and the run's summary see it.
#include "engine/core/engine.h"
#include "engine/storage/json.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/ui.h"

namespace cf::content {

// A red line at the foot of the screen while progress is not reaching the
// store (a read-only or full disk, a damaged file): shown once when writes start
// failing, not once per write, and gone again when a retry gets through. The
// browser shows its own line in the page, so this one is for windows.
class StoreWarning : public Component {
 public:
  static constexpr const char* MESSAGE =
      "Saving failed: progress is not being saved. The game goes on and tries again at every change.";
  Ref<Text> line;
  void Update() override;
};

// Builds the warning's hidden line on a canvas.
StoreWarning* AddStoreWarning(Transform* canvas);

// Adds the store's figures to a run summary: store_errors (failed reads and
// writes, undecodable values), store_lost_writes (writes that have not reached
// storage) and the store's errors into errors. Called again later (after quit)
// it adds only what is new. Returns the lost writes.
int AddStoreFigures(const PrefStore& store, Json& summary);

}  // namespace cf::content
