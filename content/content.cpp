/*
 * Gathers the registration steps into one call and lists the main scene with its builder, which is
 * not run here.
 */
#include "content/content.h"
#include "content/species.h"

namespace cf::content {

void RegisterResources() {
  RegisterServicesPrefab();
  RegisterSpecies();
  RegisterMonsterWidget();
  RegisterMonsterBody();
  RegisterSounds();
}

BuildList GameBuildList() {
  BuildList list;
  list.push_back({kMainScene, BuildMainScene});
  AddMapScenes(list);
  return list;
}

}  // namespace cf::content
