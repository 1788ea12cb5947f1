/*
 * Shows one roster monster in the team menu and turns touches on it into exchanges, candy levels
 * or evolutions. A refresh goes through CheckEvolve, which compares the monster's level with its
 * species' threshold through SetFill and then shows a gauge, a button or the super-evolved mark.
 * SetFill leaves its ratio in _lastFill, so CheckEvolve must read it straight after the call. A
 * press on an evolve button first asks for a rewarded ad, and the evolution starts when that was
 * watched. Pointer events move the menu's ghost slot and leave the exchange itself to the menu.
 */
#include "game/ui/button_capsule_monster.h"

#include <climits>
#include <cmath>

#include "engine/core/world_slot.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/framework/data_manager.h"
#include "game/framework/inventory_items.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/evolution_system.h"
#include "game/monsters/monster_level_ui.h"
#include "game/monsters/species_evolution.h"
#include "game/services/ads_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"
#include "game/ui/candy_pex_ui.h"
#include "game/monsters/collection_stats.h"
#include "game/ui/menu_inventory.h"
#include "game/world/player.h"

namespace cf {

namespace {
void Show(const Ref<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
template <class T>
void Show(const Ref<T>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
}  // namespace

void ButtonCapsuleMonster::Awake() {
  NVBehaviour::Awake();
  if (!_monsterLevelUI) _monsterLevelUI = Ref<MonsterLevelUI>(GetComponentInChildren<MonsterLevelUI>(true));
  Ref<ButtonCapsuleMonster> self(this);
  // The label asks for the species each time instead of storing it, so it follows id after an
  // exchange; it gets -1 once the slot is gone.
  if (_monsterLevelUI) _monsterLevelUI->slotId = [self] { return self ? self->id : -1; };
}

void ButtonCapsuleMonster::OnDestroy() {
  // The pulse loops without end, so it is stopped here before the button it scales goes away.
  _evolveAnim.Kill();
  NVBehaviour::OnDestroy();
}

MenuInventory* ButtonCapsuleMonster::Menu() const {
  if (menu) return menu.get();
  return MenuInventory::current.get();
}

DataMonster* ButtonCapsuleMonster::SlotRecord() const {
  Player* p = PLAYER.get();
  if (!p) return nullptr;
  // The result points into the player's own roster, so it must not be held across a change to that
  // list.
  for (DataMonster& d : p->dataMonster())
    if (d.monsterID == id) return &d;
  return nullptr;
}

DataMonster* ButtonCapsuleMonster::IndexRecord() const {
  Player* p = PLAYER.get();
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (!p || indexArray < 0 || static_cast<std::size_t>(indexArray) >= p->dataMonster().size()) return nullptr;
  return &p->dataMonster()[static_cast<std::size_t>(indexArray)];
}

void ButtonCapsuleMonster::InitCapsule(int idMonster, int index) {
  // Set before the label is refreshed below, because the label reads id back through slotId.
  id = idMonster;
  indexArray = index;
  if (iconMonster && RESOURCESMANAGER) iconMonster->sprite = RESOURCESMANAGER->GetMonsterIcon(idMonster);
  if (_monsterLevelUI) _monsterLevelUI->UpdateLevelAndXp();
  CheckEvolve(id);
}

void ButtonCapsuleMonster::RefreshUI() { UpdateComponent(); }

void ButtonCapsuleMonster::UpdateComponent() { UpdateComponent(id); }

void ButtonCapsuleMonster::UpdateComponent(int speciesId) {
  if (_monsterLevelUI) _monsterLevelUI->UpdateLevelAndXp(speciesId);
  CheckEvolve(speciesId);
}

// The threshold reads the record at the slot's index, the ratio the slot's own
// record; they differ only when two monsters of one species are owned.
void ButtonCapsuleMonster::SetFill(Image* fill, int threshold) {
  const DataMonster* at = IndexRecord();
  const DataMonster* own = SlotRecord();
  float f = 1;
  // With a threshold of 16, level 12 gives 12 / 16 = 0.75 and the gauge stays; at 16 the indexed
  // record meets the threshold and the ratio remains 1. A threshold of 0 or less also counts as
  // full, and a slot without a record of its own counts as level 0.
  if (threshold > 0 && !(at && at->monsterLvl >= threshold)) {
    f = static_cast<float>(own ? own->monsterLvl : 0) / static_cast<float>(threshold);
    if (!std::isfinite(f)) f = 0;
  }
  if (fill) fill->SetFillAmount(f);
  // The gauge is kept within 0..1 on screen; the decision uses the true ratio.
  _lastFill = f;
}

void ButtonCapsuleMonster::CheckEvolve(int speciesId) {
  const SpeciesEvolution stat = GetSpeciesEvolution(speciesId);
  const DataMonster* own = SlotRecord();
  if (stat.canEvolve) {
    // Starts from the gauge each time and swaps to the button only when full, so a refresh after
    // an exchange also takes the button away from a monster below the threshold.
    Show(evolveButton, false);
    Show(evolveJauge, true);
    SetFill(imageEvolve.get(), stat.levelEvolve);
    if (_lastFill >= 1) {
      Show(evolveJauge, false);
      Show(evolveButton, true);
      if (rewardEvolve) rewardEvolve->SetEnabled(true);
      // Each refresh of a ready monster comes through here. Without stopping the old pulse,
      // several would drive the same scale; resetting to 1 then makes the new one swing between 1
      // and 1.12 rather than from wherever the last stopped.
      _evolveAnim.Kill();
      if (evolveButton) {
        Transform* t = evolveButton->transform();
        t->SetLocalScale(Vector3::one());
        _evolveAnim = DOScale(t, 1.12f, 0.45f).SetLoops(-1, LoopType::Yoyo);
        Ref<ButtonCapsuleMonster> self(this);
        // Clears the listener left by the previous refresh; otherwise one press would ask for
        // several ads.
        evolveButton->onClick.RemoveAllListeners();
        evolveButton->onClick.AddListener([self] {
          if (self) self->OnEvolveClick();
        });
      }
    }
    Show(bSuperEvolve, false);
    Show(superEvolveJauge, false);
    Show(iSuperEvolve, false);
    return;
  }
  const bool superEvolved = own && own->isSuperEvolve;
  // Nothing left to reach: already super-evolved, not an evolved form, or no super threshold. All
  // gauges and buttons go, and the mark stays only for a super-evolved monster.
  if (superEvolved || !stat.isEvolution || stat.levelSuperEvolve <= 0) {
    Show(evolveJauge, false);
    Show(evolveButton, false);
    Show(bSuperEvolve, false);
    Show(superEvolveJauge, false);
    Show(iSuperEvolve, superEvolved);
    return;
  }
  Show(bSuperEvolve, false);
  Show(superEvolveJauge, true);
  SetFill(imageSuperEvolve.get(), stat.levelSuperEvolve);
  if (_lastFill >= 1) {
    Show(superEvolveJauge, false);
    Show(bSuperEvolve, true);
    if (bSuperEvolve) {
      Ref<ButtonCapsuleMonster> self(this);
      bSuperEvolve->onClick.RemoveAllListeners();
      bSuperEvolve->onClick.AddListener([self] {
        if (self) self->OnSuperEvolveClick();
      });
    }
  }
  Show(evolveJauge, false);
  Show(evolveButton, false);
  Show(iSuperEvolve, false);
}

namespace {
// The answer of a rewarded ad may come after the slot is gone, so the
// species ids are taken at the press.
void AfterRewardedAd(std::function<void()> launch) {
  NVManager* nv = NVManager::instance.get();
  AdsManager* ads = nv ? nv->adsManager.get() : nullptr;
  if (!ads) {
    Debug::LogWarning("[MenuInventory] no advertising flow: no evolution");
    return;
  }
  ads->ShowRewarded([launch](bool watched) {
    if (watched)
      launch();
    else
      Debug::Log("[MenuInventory] rewarded ad not watched: no evolution");
  });
}
}  // namespace

void ButtonCapsuleMonster::OnEvolveClick() {
  const int from = id;
  // Both species are fixed now, so an exchange during the ad cannot change which evolution was
  // asked for.
  const int to = GetSpeciesEvolution(from).idEvolve;
  AfterRewardedAd([from, to] {
    // Looked up when the ad answers rather than at the press, since the player may have gone in
    // between.
    EvolutionSystem* evo = PLAYER ? PLAYER->evolutionSystem.get() : nullptr;
    CF_FAIL_NULL(evo);
    evo->Display();
    evo->LaunchEvolution(from, to);
  });
}

void ButtonCapsuleMonster::OnSuperEvolveClick() {
  const int monId = id;
  AfterRewardedAd([monId] {
    EvolutionSystem* evo = PLAYER ? PLAYER->evolutionSystem.get() : nullptr;
    CF_FAIL_NULL(evo);
    evo->Display();
    evo->LaunchSuperEvolve(monId);
  });
}

void ButtonCapsuleMonster::FadeColor(float alpha) {
  if (image) {
    Color c = image->color;
    c.a = alpha;
    image->color = c;
  }
  // The icon is reset to white with the new alpha, whereas the background above keeps its own
  // colour.
  if (iconMonster) iconMonster->color = Color(1, 1, 1, alpha);
}

void ButtonCapsuleMonster::ChangeSprite(const std::shared_ptr<Sprite>& s) {
  if (iconMonster) iconMonster->sprite = s;
}

void ButtonCapsuleMonster::OnPointerDown(PointerEventData&) {
  if (SoundManager* s = Sounds()) s->PlayEffect("Select1");
  if (MenuInventory* m = Menu()) m->OnSlotPressed(this);
  if (MenuInventory* m = Menu(); m && m->fakeViewCap) {
    ButtonCapsuleMonster* ghost = m->fakeViewCap.get();
    ghost->gameObject()->SetActive(true);
    if (ghost->iconMonster && iconMonster) ghost->iconMonster->sprite = iconMonster->sprite;
    ghost->UpdateComponent(id);
    ghost->transform()->SetPosition(transform()->position());
  }
  FadeColor(0.5f);
}

void ButtonCapsuleMonster::OnPointerUp(PointerEventData&) {
  MenuInventory* m = Menu();
  if (m && m->fakeViewCap) m->fakeViewCap->gameObject()->SetActive(false);
  FadeColor(1);
  if (m) m->EndSlotDrag();
  if (m) m->TryToChange(this);
}

void ButtonCapsuleMonster::OnDrag(PointerEventData& e) {
  MenuInventory* m = Menu();
  if (m && m->fakeViewCap) m->fakeViewCap->transform()->SetPosition(Vector3(e.position.x, e.position.y, 0));
  if (m) m->ScrollNearEdge(e.position);
}

void ButtonCapsuleMonster::OnDrop(PointerEventData&) {
  // A candy takes precedence: while one is being dragged, the drop feeds this slot and must not
  // start an exchange.
  if (CandyPexUI* candy = CandyPexUI::Instance.get(); candy && candy->isDragging()) {
    CandyDrop();
    return;
  }
  if (MenuInventory* m = Menu()) m->TryToChange(this);
}

void ButtonCapsuleMonster::OnEndDrag(PointerEventData&) {
  if (SoundManager* s = Sounds()) s->PlayEffect("Select2");
  MenuInventory* m = Menu();
  if (m && m->fakeViewCap) m->fakeViewCap->gameObject()->SetActive(false);
  FadeColor(1);
  if (m) m->EndSlotDrag();
  // Release, drop and end of drag each call TryToChange, so a single gesture can reach it more
  // than once.
  if (m) m->TryToChange(this);
}

void ButtonCapsuleMonster::CandyDrop() {
  Player* p = PLAYER.get();
  DataManager* dm = DATAMANAGER.get();
  DataMonster* record = SlotRecord();
  const int candies = CandyPexUI::CandyCount();
  // Everything is checked before anything changes, so a failed drop neither raises the level nor
  // spends a candy. With 3 candies and a level 11 monster, a drop leaves level 12 and 2 candies.
  if (!p || !dm || !dm->inventoryItems || !record || candies <= 0) return;
  // No level cap, but an int cannot go past its top.
  if (record->monsterLvl < INT_MAX) ++record->monsterLvl;
  RefreshUI();
  dm->inventoryItems->SetItemCount(CandyPexUI::ITEM, candies - 1);
  p->RefreshData();
  ++CollectionStats::Current().candiesUsed;
  if (MenuInventory* m = Menu()) m->SyncFollowers();
}

}  // namespace cf
