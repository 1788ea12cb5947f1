#pragma once
#include <vector>

#include "engine/core/prefab.h"
#include "engine/core/task.h"
#include "game/ui/button_capsule_monster.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class ButtonCapsuleMonster;
class CandyPexUI;
class RectTransform;
class ScrollRect;
struct DataMonster;

// The team and storage menu: one slot per owned monster, the first three in
// the team group, the rest in the scrolling storage below. Dragging a slot
// onto another swaps the two records; closing the menu walks the new team
// behind the avatar and saves the roster.
class MenuInventory : public AMenu {
 public:
  // The in-game menu of this world, set where the in-game screen is built.
  static inline WorldSlot<MenuInventory> current;
  // The menu's team boundary (the roster's MAX_SIZE_TEAM).
  static constexpr int TEAM_SLOTS = 3;
  // Two registrations closer than this (game time) are one exchange.
  static constexpr float EXCHANGE_WINDOW = 0.2f;

  Ref<Button> bBack;
  Ref<RectTransform> _groupTeam;
  Ref<RectTransform> _groupBackpack;
  PrefabRef _prefCapsule;
  Ref<CandyPexUI> _candy;
  // The slot that follows the finger during a drag.
  Ref<ButtonCapsuleMonster> fakeViewCap;
  std::vector<Ref<ButtonCapsuleMonster>> _echangeCapsule;
  // The storage's scroll view: a slot held near its top or bottom edge scrolls it.
  Ref<ScrollRect> _scrollBackpack;
  // The storage holds one light cell per record; a cell gets its slot only
  // while its row is near the view, so a storage of a thousand costs what
  // the few rows on screen cost. Rows of the storage grid, in canvas units.
  int storageColumns = 3;
  float storageRowHeight = 450;
  float storageTopPadding = 24;

  // On creation: the back button sets the mode Free and closes the menu.
  void Awake() override;
  void Update() override;
  // The storage rows that came near the view get their slots.
  void LateUpdate() override;
  // Shows the candy count, builds the slots, slides up into view.
  void Display() override;
  // Applies the order to the followers and saves, slides out, then clears the slots.
  void Hide() override;

  void InitMenu();
  ButtonCapsuleMonster* CreateCapsule(const DataMonster& data, RectTransform* group, int index);
  void ResetGroup();
  // Registers a slot for an exchange; the second registration swaps.
  void TryToChange(ButtonCapsuleMonster* slot);
  Vector3 GetPosUI(Vector3 v) const;

  // Re-initialises each follower from the record at its index, so a save
  // while the menu is open (a pause) copies the right monster's values.
  void SyncFollowers();
  // A slot drag reports where the finger is.
  void ScrollNearEdge(Vector2 screenPoint);
  void OnSlotPressed(ButtonCapsuleMonster* slot) { _pressed = Ref<ButtonCapsuleMonster>(slot); }
  void EndSlotDrag() {
    _slotDragging = false;
    _pressed.reset();
  }
  // Team slots and storage cells: one per record.
  int slotCount() const;
  // The slots built now, in roster order.
  std::vector<ButtonCapsuleMonster*> Slots() const;
  // Builds the slots of the rows near the view and drops the others.
  void RefreshVisibleStorage();

 private:
  Task SaveDelay();
  void VisibleRows(int& first, int& last) const;
  Coroutine _window;
  int _firstRow = -1, _lastRow = -2;
  Ref<ButtonCapsuleMonster> _pressed;
  bool _slotDragging = false;
  Vector2 _dragPoint;
};

}  // namespace cf
