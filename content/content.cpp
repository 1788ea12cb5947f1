#include "content/content.h"

namespace cf::content {

void RegisterResources() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterServicesPrefab();
}

BuildList GameBuildList() {
  BuildList list;
  list.push_back({kMainScene, BuildMainScene});
  AddMapScenes(list);
  return list;
}

}  // namespace cf::content
