/*
 * Builds the roster screen from the player's records and writes swaps back to them. Display fills
 * the groups: team slots at once, storage as empty cells whose slots come and go with scrolling
 * through LateUpdate. TryToChange pairs two slots registered within a short window and trades
 * their records and their displayed monsters. Hide passes the result to the followers, then
 * empties the groups once the slide ends, which the next InitMenu relies on.
 */
#include "game/ui/menu_inventory.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui.h"
#include "game/framework/screen_layout.h"
#include "game/monsters/monster.h"
#include "game/ui/button_capsule_monster.h"
#include "game/ui/candy_pex_ui.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

void MenuInventory::Awake() {
  NVBehaviour::Awake();
  Ref<MenuInventory> self(this);
  if (bBack)
    bBack->onClick.AddListener([self] {
      if (!self) return;
      if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Free);
      self->Hide();
    });
}

void MenuInventory::Display() {
  AMenu::Display();
  // A leftover registration would otherwise pair with the first slot registered after reopening.
  _echangeCapsule.clear();
  // The slots read the records: bring them up to date with the followers.
  if (PLAYER) PLAYER->SaveMonster();
  if (_candy) _candy->RefreshButton();
  InitMenu();
  SlideMenuIn(transform(), 0.8f);
}

void MenuInventory::Hide() {
  // A hidden menu has no order to apply (the register's preview hides it too).
  if (!gameObject()->activeSelf()) return;
  _slotDragging = false;
  // Done before the slide, so applying and saving the order does not depend on the tween
  // completing.
  if (PLAYER && PLAYER->character) PLAYER->character->RefreshMonster();
  Ref<MenuInventory> self(this);
  SlideMenuOut(transform(), 0.8f).OnComplete([self] {
    if (!self) return;
    self->ResetGroup();
    // The qualified call runs the base version; a plain Hide would enter this override again and
    // start another slide.
    self->AMenu::Hide();
  });
}

void MenuInventory::InitMenu() {
  // Children in the team group mean the menu is already built; ResetGroup has to empty it before
  // new records can show.
  if (!_groupTeam || _groupTeam->transform()->childCount() > 0) return;
  Player* p = PLAYER.get();
  CF_FAIL_NULL(p);
  // A copy: building a slot must not see the list change under it.
  const std::vector<DataMonster> records = p->dataMonster();
  // With five records, 0 to 2 become team slots here, and 3 and 4 get storage cells below.
  for (std::size_t i = 0; i < records.size() && i < TEAM_SLOTS; ++i)
    CreateCapsule(records[i], _groupTeam.get(), static_cast<int>(i));
  if (_groupBackpack) {
    for (std::size_t i = TEAM_SLOTS; i < records.size(); ++i) {
      GameObject* cell = ui::CreateUIObject("Cell" + std::to_string(i), _groupBackpack->transform());
      RectTransform::Of(cell)->SetSizeDelta(Vector2(1, 1));
    }
    // Lays the cells out now, so the first rows get their slots at once.
    LayoutRebuilder::ForceRebuildLayoutImmediate(_groupBackpack.get());
  }
  if (_scrollBackpack) _scrollBackpack->SetVerticalNormalizedPosition(1);
  // VisibleRows gives no first row below 0, so -1 cannot match and the refresh below has to build.
  _firstRow = -1;
  _lastRow = -2;
  RefreshVisibleStorage();
}

void MenuInventory::VisibleRows(int& first, int& last) const {
  // The range 0 to -1 is empty: without a storage group or a positive row height, no row counts as
  // near.
  first = 0;
  last = -1;
  if (!_groupBackpack || storageRowHeight <= 0) return;
  RectTransform* view = _scrollBackpack && _scrollBackpack->viewport ? _scrollBackpack->viewport.get() : nullptr;
  // The content's top slides up by its anchored y as the storage scrolls down.
  const float offset = _groupBackpack->anchoredPosition().y;
  const float height = view ? view->rect().height : 2688;
  // One row of margin each way: a drag never reaches a row without its slots.
  first = std::max(0, static_cast<int>((offset - storageTopPadding) / storageRowHeight) - 1);
  // Offset 924, padding 24, row height 450 and view height 1350 give first = 2 - 1 = 1 and last =
  // 5 + 1 = 6.
  last = static_cast<int>((offset - storageTopPadding + height) / storageRowHeight) + 1;
}

void MenuInventory::RefreshVisibleStorage() {
  Player* p = PLAYER.get();
  if (!_groupBackpack || !p) return;
  int first = 0, last = -1;
  VisibleRows(first, last);
  // This runs every frame, so an unchanged range ends it here. A slot spared below because it was
  // pressed is therefore looked at again only when the range next changes.
  if (first == _firstRow && last == _lastRow) return;
  _firstRow = first;
  _lastRow = last;
  const auto& records = p->dataMonster();
  const auto& cells = _groupBackpack->transform()->children();
  const int columns = std::max(1, storageColumns);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    Transform* cell = cells[c];
    const int row = static_cast<int>(c) / columns;
    const bool near = row >= first && row <= last;
    // Cells start after the team: with three columns, cell 7 lies in row 2 and shows record 10.
    const std::size_t index = c + TEAM_SLOTS;
    if (near && cell->childCount() == 0 && index < records.size()) {
      // With no group the slot is first made under the menu; SetParent with false then keeps its
      // local placement, now relative to the cell.
      ButtonCapsuleMonster* slot = CreateCapsule(records[index], nullptr, static_cast<int>(index));
      if (slot) slot->transform()->SetParent(cell, false);
    } else if (!near && cell->childCount() > 0) {
      auto* slot = cell->GetChild(0)->gameObject()->GetComponent<ButtonCapsuleMonster>();
      // The pressed slot stays until the finger lets go: its gesture's last
      // events (and the ghost's hiding) belong to it.
      if (slot != _pressed.get()) DestroyImmediate(cell->GetChild(0)->gameObject());
    }
  }
}

// Gives nullptr when the prefab is unset or its instance lacks a ButtonCapsuleMonster. The index
// is the roster position, counted across team and storage together.
ButtonCapsuleMonster* MenuInventory::CreateCapsule(const DataMonster& data, RectTransform* group, int index) {
  CF_FAIL_NULL(_prefCapsule, nullptr);
  GameObject* go = Instantiate(*_prefCapsule, group ? group->transform() : transform());
  auto* slot = go ? go->GetComponent<ButtonCapsuleMonster>() : nullptr;
  CF_FAIL_NULL(slot, nullptr);
  slot->menu = Ref<MenuInventory>(this);
  slot->InitCapsule(data.monsterID, index);
  return slot;
}

void MenuInventory::ResetGroup() {
  for (RectTransform* group : {_groupTeam.get(), _groupBackpack.get()}) {
    if (!group) continue;
    // A copy, because destroying a child shrinks the parent's own list during the loop. Immediate
    // destruction lets InitMenu find the group empty.
    std::vector<Transform*> children = group->transform()->children();
    for (Transform* c : children) DestroyImmediate(c->gameObject());
  }
  _echangeCapsule.clear();
  // A SaveDelay left running could clear a registration made after the menu reopens.
  if (_window) StopCoroutine(_window);
  _window = Coroutine();
}

int MenuInventory::slotCount() const {
  int n = 0;
  for (RectTransform* group : {_groupTeam.get(), _groupBackpack.get()})
    if (group) n += group->transform()->childCount();
  return n;
}

std::vector<ButtonCapsuleMonster*> MenuInventory::Slots() const {
  std::vector<ButtonCapsuleMonster*> out;
  for (RectTransform* group : {_groupTeam.get(), _groupBackpack.get()}) {
    if (!group) continue;
    for (Transform* c : group->transform()->children()) {
      auto* slot = c->gameObject()->GetComponent<ButtonCapsuleMonster>();
      // Team slots are direct children, while storage slots sit one level down in their cell.
      // Cells without a slot are skipped, so the result can be shorter than slotCount.
      if (!slot && c->childCount() > 0) slot = c->GetChild(0)->gameObject()->GetComponent<ButtonCapsuleMonster>();
      if (slot) out.push_back(slot);
    }
  }
  return out;
}

void MenuInventory::TryToChange(ButtonCapsuleMonster* slot) {
  if (!slot) return;
  // A slot destroyed since it registered takes no part.
  _echangeCapsule.erase(std::remove_if(_echangeCapsule.begin(), _echangeCapsule.end(),
                                       [](const Ref<ButtonCapsuleMonster>& r) { return !r; }),
                        _echangeCapsule.end());
  _echangeCapsule.emplace_back(slot);
  if (_echangeCapsule.size() == 1) {
    // A window that ended with the menu's tasks would leave a lone entry for ever.
    if (gameObject()->activeInHierarchy()) _window = StartCoroutine(SaveDelay());
    return;
  }
  if (_window) StopCoroutine(_window);
  _window = Coroutine();
  ButtonCapsuleMonster* a = _echangeCapsule[0].get();
  ButtonCapsuleMonster* b = _echangeCapsule[1].get();
  // Emptied before the swap, so the next registration starts a new pair.
  _echangeCapsule.clear();
  if (!a || !b) return;
  if (Player* p = PLAYER.get()) Player::Swap(p->dataMonster(), a->indexArray, b->indexArray);
  // The slots stay put and trade what they show. After swapping 1 and 5, the slot with indexArray
  // 1 still stands for record 1, which now holds the other monster.
  std::swap(a->id, b->id);
  if (a->iconMonster && b->iconMonster) std::swap(a->iconMonster->sprite, b->iconMonster->sprite);
  a->UpdateComponent();
  b->UpdateComponent();
  // A swap inside the storage touches no follower, and a slot paired with itself changes nothing.
  if (a != b && (a->indexArray < TEAM_SLOTS || b->indexArray < TEAM_SLOTS)) SyncFollowers();
}

Task MenuInventory::SaveDelay() {
  float elapsed = 0;
  while (elapsed < EXCHANGE_WINDOW) {
    // The current frame counts at once: at 0.06 s a frame the sum reaches 0.24 on the fourth pass,
    // which ends the window.
    elapsed += Time::deltaTime();
    co_await EndOfFrame{};
  }
  if (_echangeCapsule.size() == 1) _echangeCapsule.clear();
}

Vector3 MenuInventory::GetPosUI(Vector3 v) const {
  Camera* c = CAM && CAM->nvCamera ? CAM->nvCamera.get() : Camera::main();
  // The incoming z is replaced by 1. With no camera the point comes back in screen units,
  // unconverted.
  return c ? c->ScreenToViewportPoint(Vector3(v.x, v.y, 1)) : Vector3(v.x, v.y, 1);
}

void MenuInventory::SyncFollowers() {
  Player* p = PLAYER.get();
  Character* c = p ? p->character.get() : nullptr;
  CF_FAIL_NULL(c);
  const auto& roster = p->dataMonster();
  auto& followers = c->allyMonster();
  // Follower i belongs to record i, so an empty handle is skipped without shifting the rest.
  // Unlike RefreshMonster, this does not save.
  for (std::size_t i = 0; i < followers.size() && i < roster.size(); ++i)
    if (Monster* m = followers[i].get()) m->InitMonster(roster[i], BaseMonster::MonsterState::Follow);
}

void MenuInventory::ScrollNearEdge(Vector2 screenPoint) {
  // Only stores the point; Update does the scrolling, so it goes on while the finger rests without
  // new drag events.
  _slotDragging = true;
  _dragPoint = screenPoint;
}

// Runs after Update, so rows uncovered by edge scrolling get their slots in the same frame.
void MenuInventory::LateUpdate() { RefreshVisibleStorage(); }

void MenuInventory::Update() {
  // A slot held near the top or bottom of the storage scrolls it, so a team
  // monster can be carried to any storage slot.
  if (!_slotDragging || !_scrollBackpack || !fakeViewCap || !fakeViewCap->gameObject()->activeSelf()) return;
  RectTransform* view =
      _scrollBackpack->viewport ? _scrollBackpack->viewport.get() : RectTransform::Of(_scrollBackpack->gameObject());
  RectTransform* content = _scrollBackpack->content.get();
  if (!view || !content) return;
  const Rect r = view->screenRect();
  const float overflow = content->screenRect().height - r.height;
  // With an overflow of 1 or less there is nothing to scroll, and leaving here also keeps the
  // division below away from zero.
  if (overflow <= 1 || _dragPoint.x < r.x || _dragPoint.x > r.x + r.width) return;
  const float band = r.height * 0.12f;
  float dir = 0;
  // The band reaches 12% to either side of the edge: for a view from y 200 to 1200, the top one
  // spans 1080 to 1320 and the bottom one 80 to 320. Position 1 is the top of the storage, hence
  // the sign.
  if (_dragPoint.y > r.y + r.height - band && _dragPoint.y < r.y + r.height + band) dir = 1;
  if (_dragPoint.y < r.y + band && _dragPoint.y > r.y - band) dir = -1;
  if (dir == 0) return;
  // About one view height a second.
  const float step = r.height * Time::unscaledDeltaTime() / overflow;
  _scrollBackpack->SetVerticalNormalizedPosition(
      std::clamp(_scrollBackpack->verticalNormalizedPosition() + dir * step, 0.0f, 1.0f));
}

}  // namespace cf
