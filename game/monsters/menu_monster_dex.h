#pragma once
#include <functional>
#include <vector>

#include "engine/core/prefab.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class ButtonMonsterDex;
class Scrollbar;
class ViewMonsterUI;

// The register: every species as a button, discovered (in colour, opens the
// detail view) when the player has ever owned it, else a black silhouette.
class MenuMonsterDex : public AMenu {
 public:
  // The in-game menu of this world, set where the in-game screen is built.
  static inline WorldSlot<MenuMonsterDex> current;
  Ref<Button> bBack;
  Ref<GameObject> _stock;
  Ref<ViewMonsterUI> _viewMonsterUI;
  Ref<GameObject> _group;
  PrefabRef _prefButtonMonsterDex;
  Ref<Scrollbar> _scrollBar;
  // One per species, index = species id; made on the first display and kept.
  std::vector<Ref<ButtonMonsterDex>> _buttons;
  bool _isViewMonsterUi = false;

  ViewMonsterUI* viewMonsterUI() const { return _viewMonsterUI.get(); }
  const PrefabRef& prefButtonMonsterDex() const { return _prefButtonMonsterDex; }

  // On creation: the back button.
  void Awake() override;
  void Display() override;
  // Clears the buttons' actions, sets the mode Free, slides out.
  void Hide() override;
  void InitMenu();
  // Slides the grid out to the left and the detail view in from the right.
  std::function<void()> GetButtonAction();
  // Back from the detail view to the grid, or out of the register.
  void OnBack();

 private:
  void Refresh(int id);
  float Width() const;
};

}  // namespace cf
