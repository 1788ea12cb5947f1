/*
 * Plays timed visits to the team menu and the register as a state machine that Step advances by
 * one frame per call. A call first carries on a drag, then sits out wait_, and only then runs the
 * handler of phase_, so a handler can start a gesture, return, and be entered again once the
 * screen has settled. Handlers read the screen afresh and set phase_ themselves. phaseFrames_ is
 * the shared clock behind the time limits, and visits_ decides which visits go on to the register.
 */
#include "content/bot/collection_bot.h"

#include <algorithm>

#include "content/bot/bot_touch.h"
#include "content/session.h"
#include "engine/ui/ui.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/flow/menus.h"
#include "game/monsters/button_monster_dex.h"
#include "game/monsters/evolution_system.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/ui/button_capsule_monster.h"
#include "game/ui/candy_pex_ui.h"
#include "game/ui/menu_inventory.h"
#include "game/world/player.h"

// Like the rest of the bot: it reads what is on screen and answers with
// touches; nothing here calls the game.
namespace cf::content {

namespace {
constexpr int kDragFrames = 10;

// Null while there is no in-game screen. Step checks this and menuInventory before running a
// phase; the helpers below dereference both unchecked, so reach them through Step.
MenuGame* InGame() {
  Game* g = NVBehaviour::GAME.get();
  return g && g->menuGame ? g->menuGame.get() : nullptr;
}

// The slots on screen, in roster order, with the level each shows.
struct SlotView {
  ButtonCapsuleMonster* slot;
  int level;
};
std::vector<SlotView> VisibleSlots(World& w, MenuInventory* menu) {
  std::vector<SlotView> out;
  Player* p = NVBehaviour::PLAYER.get();
  if (!p) return out;
  const auto& roster = p->dataMonster();
  for (ButtonCapsuleMonster* slot : menu->Slots()) {
    // indexArray is the slot's place in the roster. With four records, 0 to 3 pass and 4 is
    // skipped; the negative test must come before the unsigned cast.
    const int i = slot->indexArray;
    if (!ui::CanTap(w, slot->gameObject()) || i < 0 || static_cast<std::size_t>(i) >= roster.size()) continue;
    out.push_back({slot, roster[static_cast<std::size_t>(i)].monsterLvl});
  }
  return out;
}
}  // namespace

CollectionBot::CollectionBot(std::uint64_t seed) : rng_(seed ^ 0xc011ec7ull) {}

bool CollectionBot::Tap(GameSession& s, const GameObject* go) {
  if (!Shown(go) || !ui::CanTap(s.world(), go)) return false;
  // The touch lands up to 5 off centre on each axis. The 20 frames of wait_ let the screen answer;
  // callers that need longer overwrite it afterwards.
  Vector2 p = ui::ScreenCenter(go) + Vector2(rng_.Range(-5.0f, 5.0f), rng_.Range(-5.0f, 5.0f));
  s.InjectTouch(kMenuFinger, TouchPhase::Began, p);
  s.InjectTouch(kMenuFinger, TouchPhase::Ended, p);
  wait_ = 20;
  return true;
}

void CollectionBot::StartDrag(GameSession& s, const GameObject* from, const GameObject* to) {
  dragFrom_ = ui::ScreenCenter(from);
  dragTo_ = ui::ScreenCenter(to);
  dragFrame_ = 0;
  dragging_ = true;
  s.InjectTouch(kMenuFinger, TouchPhase::Began, dragFrom_);
}

// One frame of the drag in progress; true while it goes on.
bool CollectionBot::StepDrag(GameSession& s) {
  if (!dragging_) return false;
  ++dragFrame_;
  if (dragFrame_ <= kDragFrames) {
    // t runs from 0.1 on the first step to 1.0 on the tenth, so the finger is already on the
    // target when the eleventh lifts it.
    const float t = static_cast<float>(dragFrame_) / kDragFrames;
    s.InjectTouch(kMenuFinger, TouchPhase::Moved, dragFrom_ + (dragTo_ - dragFrom_) * t);
    return true;
  }
  s.InjectTouch(kMenuFinger, TouchPhase::Ended, dragTo_);
  dragging_ = false;
  wait_ = 15;
  return true;
}

// The strongest storage monster in sight takes the weakest team place, while
// one is stronger.
bool CollectionBot::ArrangeTeam(GameSession& s) {
  MenuInventory* menu = InGame()->menuInventory.get();
  std::vector<SlotView> slots = VisibleSlots(s.world(), menu);
  const SlotView* weakest = nullptr;
  const SlotView* strongest = nullptr;
  for (const SlotView& v : slots) {
    if (v.slot->indexArray < MenuInventory::TEAM_SLOTS) {
      if (!weakest || v.level < weakest->level) weakest = &v;
    } else if (!strongest || v.level > strongest->level) {
      strongest = &v;
    }
  }
  // Equal levels do not swap, or two monsters could trade places over and over. With a team at 5,
  // 8, 3 and storage at 7, 4, the 7 goes onto the 3; after that swap the 4 does not beat the 5.
  // Three drags are the limit per opening.
  if (!weakest || !strongest || strongest->level <= weakest->level || arranged_ >= 3) return false;
  ++arranged_;
  ++swaps_;
  StartDrag(s, strongest->slot->gameObject(), weakest->slot->gameObject());
  return true;
}

// A candy for the team monster whose gauge is fullest (nearest its evolution).
bool CollectionBot::SpendCandy(GameSession& s) {
  MenuInventory* menu = InGame()->menuInventory.get();
  CandyPexUI* candy = menu->_candy.get();
  if (!candy || !ui::CanTap(s.world(), candy->gameObject()) || candy->isDragging()) return false;
  ButtonCapsuleMonster* best = nullptr;
  // Starting below zero lets a monster without a visible gauge, counted as 0, still be chosen; on
  // a tie the earlier slot wins.
  float bestFill = -1;
  for (const SlotView& v : VisibleSlots(s.world(), menu)) {
    if (v.slot->indexArray >= MenuInventory::TEAM_SLOTS) continue;
    float fill = 0;
    if (v.slot->evolveJauge && v.slot->evolveJauge->activeSelf() && v.slot->imageEvolve)
      fill = v.slot->imageEvolve->fillAmount();
    else if (v.slot->superEvolveJauge && v.slot->superEvolveJauge->activeSelf() && v.slot->imageSuperEvolve)
      fill = v.slot->imageSuperEvolve->fillAmount();
    if (fill > bestFill) {
      bestFill = fill;
      best = v.slot;
    }
  }
  if (!best) return false;
  ++candyDrags_;
  StartDrag(s, candy->gameObject(), best->gameObject());
  return true;
}

bool CollectionBot::PressEvolve(GameSession& s) {
  if (evolvePressed_) return false;
  MenuInventory* menu = InGame()->menuInventory.get();
  for (const SlotView& v : VisibleSlots(s.world(), menu))
    for (const Ref<Button>& b : {v.slot->evolveButton, v.slot->bSuperEvolve})
      if (b && Tap(s, b->gameObject())) {
        // Cleared when the menu next opens, so a visit presses one evolve button at most, though
        // InMenu runs again after the cinematic.
        evolvePressed_ = true;
        ++evolvePresses_;
        return true;
      }
  return false;
}

bool CollectionBot::Step(GameSession& s, bool freePlay) {
  MenuGame* mg = InGame();
  Player* p = NVBehaviour::PLAYER.get();
  if (!mg || !p || !mg->menuInventory || !mg->menuMonsterDex) return false;
  MenuInventory* menu = mg->menuInventory.get();
  MenuMonsterDex* dex = mg->menuMonsterDex.get();
  EvolutionSystem* evo = p->evolutionSystem.get();
  if (phase_ == Phase::Idle) {
    if (!freePlay) return false;
    // Frames outside free play pause this count without clearing it: 60 * 60 makes 3600 frames
    // between visits.
    if (++freeFrames_ < static_cast<int>(kSecondsBetweenVisits * 60)) return false;
    freeFrames_ = 0;
    phase_ = Phase::OpenMenu;
    phaseFrames_ = 0;
    ++visits_;
  }
  // Counts drags and waits too, and is not reset at each phase change: one count spans OpenMenu to
  // CloseMenu, which zeroes it before the register part.
  ++phaseFrames_;
  // Handled before the wait and the time limit, so a finger that went down is lifted before the
  // phase can change.
  if (StepDrag(s)) return true;
  if (wait_ > 0) {
    --wait_;
    return true;
  }
  // Whatever happens (a fight caught it on the way), a visit ends in time.
  if (phaseFrames_ > 60 * 60 && phase_ != Phase::Leaving) phase_ = Phase::CloseMenu;

  switch (phase_) {
    case Phase::Idle: return false;
    case Phase::OpenMenu: return OpenMenu(s, *mg, *menu, freePlay);
    case Phase::InMenu: return InMenu(s, evo);
    case Phase::Evolving: return Evolving(evo);
    case Phase::CloseMenu: return CloseMenu(s, *menu, evo);
    case Phase::OpenRegister: return OpenRegister(s, *mg, *dex);
    case Phase::InRegister: return InRegister(s, *dex);
    case Phase::Detail: return Detail(s, *dex);
    case Phase::Leaving:
      phase_ = Phase::Idle;
      freeFrames_ = 0;
      return false;
  }
  return false;
}

bool CollectionBot::OpenMenu(GameSession& s, MenuGame& mg, MenuInventory& menu, bool freePlay) {
  // The HUD slides back once the thumb is off the stick.
  if (Shown(menu.gameObject())) {
    phase_ = Phase::InMenu;
    arranged_ = 0;
    evolvePressed_ = false;
    wait_ = 60;  // the slide in
    return true;
  }
  // A tap and its wait take 21 frames, so about a dozen taps fit in 240. freeFrames_ is already
  // zero, so after giving up the next visit is a full interval away.
  if (!freePlay || phaseFrames_ > 240) {
    phase_ = Phase::Idle;
    return freePlay;
  }
  if (mg.bInventory) Tap(s, mg.bInventory->gameObject());
  return true;
}

bool CollectionBot::InMenu(GameSession& s, EvolutionSystem* evo) {
  if (evo && Shown(evo->gameObject())) {
    phase_ = Phase::Evolving;
    return true;
  }
  // One action per call, with swaps first so that the candy goes to the team as arranged. When
  // none of the three acts, the menu is closed.
  if (ArrangeTeam(s) || SpendCandy(s) || PressEvolve(s)) return true;
  phase_ = Phase::CloseMenu;
  wait_ = 30;
  return true;
}

bool CollectionBot::Evolving(EvolutionSystem* evo) {
  // Watch the cinematic; the menu comes back at its end.
  if (evo && Shown(evo->gameObject())) return true;
  phase_ = Phase::InMenu;
  wait_ = 60;
  return true;
}

bool CollectionBot::CloseMenu(GameSession& s, MenuInventory& menu, EvolutionSystem* evo) {
  if (Shown(menu.gameObject()) && menu.bBack) {
    if (!Tap(s, menu.bBack->gameObject()) && phaseFrames_ > 70 * 60) phase_ = Phase::Leaving;
    wait_ = 60;
    return true;
  }
  if (evo && Shown(evo->gameObject())) return true;
  // visits_ was raised when this visit began, so visits 3, 6, 9 and so on open the register.
  phase_ = visits_ % kVisitsPerRegister == 0 ? Phase::OpenRegister : Phase::Leaving;
  phaseFrames_ = 0;
  return true;
}

bool CollectionBot::OpenRegister(GameSession& s, MenuGame& mg, MenuMonsterDex& dex) {
  if (Shown(dex.gameObject())) {
    phase_ = Phase::InRegister;
    ++registerVisits_;
    wait_ = 60;
    return true;
  }
  if (phaseFrames_ > 240) {
    phase_ = Phase::Leaving;
    return true;
  }
  for (Transform* c : mg.mainHUD ? mg.mainHUD->leftHUD->transform()->children() : std::vector<Transform*>())
    if (c->gameObject()->name == "Register") Tap(s, c->gameObject());
  return true;
}

bool CollectionBot::InRegister(GameSession& s, MenuMonsterDex& dex) {
  // A species it owns, picked at random among those in colour.
  std::vector<ButtonMonsterDex*> owned;
  for (const Ref<ButtonMonsterDex>& b : dex._buttons)
    if (b && b->iIconMonster && b->iIconMonster->color.r > 0.5f && ui::CanTap(s.world(), b->gameObject()))
      owned.push_back(b.get());
  // With no owned species in sight, or a species view already open, nothing is tapped and Detail
  // starts going back.
  if (!owned.empty() && !dex._isViewMonsterUi) {
    Tap(s, owned[static_cast<std::size_t>(rng_.Range(0, static_cast<int>(owned.size())))]->gameObject());
    wait_ = 150;  // a look at the turning model
  }
  phase_ = Phase::Detail;
  return true;
}

bool CollectionBot::Detail(GameSession& s, MenuMonsterDex& dex) {
  // Back is tapped again after each wait until the register is gone.
  if (Shown(dex.gameObject()) && dex.bBack) {
    Tap(s, dex.bBack->gameObject());
    wait_ = 60;
    if (phaseFrames_ > 70 * 60) phase_ = Phase::Leaving;
    return true;
  }
  phase_ = Phase::Leaving;
  return true;
}

}  // namespace cf::content
