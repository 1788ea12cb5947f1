/*
 * When the avatar touches the trigger, finds the scene manager below the Game object and asks it
 * for the target map, passing no arrival callback, so nothing here places the avatar.
 */
#include "game/world/portail.h"

#include "engine/physics/collider.h"
#include "game/framework/a_game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/world/character.h"

namespace cf {

void Portail::OnTriggerEnter(Collider* other) {
  if (!other || !other->GetComponentInParent<Character>()) return;
  AGame* g = AGAME.get();
  NvSceneManager* loader = g ? g->GetComponentInChildren<NvSceneManager>(true) : nullptr;
  if (!loader) {
    Debug::LogWarning("[Portail] no scene manager under the Game object");
    return;
  }
  loader->LoadScene(scene, nullptr);
}

}  // namespace cf
