/*
 * Fills a menu with one species' evolution step and shows the 3D preview beside it. Display opens
 * the base menu, then the preview, then lets Init build the row from the value of id at that
 * moment, so id must be set first. Init only adds children to the group, and Hide empties it
 * again, so the next species starts with a clean row.
 */
#include "game/monsters/view_monster_ui.h"

#include <algorithm>

#include "engine/ui/text.h"
#include "game/monsters/button_monster_dex.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/monsters/preview_monster.h"
#include "game/monsters/species_evolution.h"
#include "game/services/i18n_manager.h"
#include "game/world/player.h"

namespace cf {

namespace {
PreviewMonster* Preview() { return PreviewMonster::current.get(); }
}  // namespace

void ViewMonsterUI::Display() {
  AMenu::Display();
  if (PreviewMonster* p = Preview()) p->Display();
  Init();
}

void ViewMonsterUI::Init() {
  const SpeciesEvolution stat = GetSpeciesEvolution(id);
  // A species that cannot evolve gets the text alone, and the row stays empty.
  if (!stat.canEvolve) {
    if (_notEvolveText) _notEvolveText->SetActive(true);
    return;
  }
  if (_notEvolveText) _notEvolveText->SetActive(false);
  MenuMonsterDex* dex = MenuMonsterDex::current.get();
  // The button prefab is borrowed from the register menu, so without that menu no row is built.
  PrefabRef buttonTemplate = dex ? dex->prefButtonMonsterDex() : nullptr;
  if (!_group || !buttonTemplate) return;
  auto button = [&](int species, bool discovered) {
    GameObject* go = Instantiate(*buttonTemplate, _group->transform());
    if (auto* b = go ? go->GetComponent<ButtonMonsterDex>() : nullptr) {
      b->InitImage(species);
      b->Discover(discovered);
    }
  };
  // Creation order is the order of the group's children. If species 4 evolves into 5 at level 16,
  // the group receives button 4, the arrow with 16 in its text, then button 5.
  button(id, true);
  if (_arrow) {
    GameObject* arrow = Instantiate(*_arrow, _group->transform());
    if (Text* t = arrow ? arrow->GetComponentInChildren<Text>(true) : nullptr)
      t->text = Tr("evolves_at") + " " + std::to_string(stat.levelEvolve);
  }
  // Without a player the history is empty, so the evolved species shows as undiscovered.
  const auto& history = PLAYER ? PLAYER->dataHistoriqueMonster() : std::vector<int>();
  button(stat.idEvolve, std::find(history.begin(), history.end(), stat.idEvolve) != history.end());
}

void ViewMonsterUI::Hide() {
  if (_group) {
    // The list is held in a local vector because immediate destruction changes the group's
    // children while the loop runs.
    std::vector<Transform*> children = _group->transform()->children();
    for (Transform* c : children) DestroyImmediate(c->gameObject());
  }
  if (PreviewMonster* p = Preview()) p->Hide();
  AMenu::Hide();
}

}  // namespace cf
