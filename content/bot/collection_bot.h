#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace cf {
class EvolutionSystem;
class GameObject;
class MenuGame;
class MenuInventory;
class MenuMonsterDex;
namespace content {
class GameSession;

// The bot's visits to its collection, by touches only: now and then it opens
// the team menu from the HUD, drags its strongest monsters into the team,
// drags candies onto the monster nearest its next evolution, presses an
// evolve button that shows, closes the menu, and every few visits opens the
// register and looks at a species.
class CollectionBot {
 public:
  // Seconds of free play between two visits.
  static constexpr float kSecondsBetweenVisits = 60.0f;
  static constexpr int kVisitsPerRegister = 3;

  explicit CollectionBot(std::uint64_t seed);
  // Plays this frame when a visit is due or under way; true when it did (the
  // rest of the bot then leaves the frame alone). freePlay: walking freely, no
  // screen in the way.
  bool Step(GameSession& s, bool freePlay);

  long visits() const { return visits_; }
  long swaps() const { return swaps_; }
  long candyDrags() const { return candyDrags_; }
  long evolvePresses() const { return evolvePresses_; }
  long registerVisits() const { return registerVisits_; }

 private:
  enum class Phase { Idle, OpenMenu, InMenu, Evolving, CloseMenu, OpenRegister, InRegister, Detail, Leaving };
  bool Tap(GameSession& s, const GameObject* go);
  void StartDrag(GameSession& s, const GameObject* from, const GameObject* to);
  bool StepDrag(GameSession& s);
  bool ArrangeTeam(GameSession& s);
  bool SpendCandy(GameSession& s);
  bool PressEvolve(GameSession& s);
  // One step of each phase of a visit; true when the frame was used.
  bool OpenMenu(GameSession& s, MenuGame& mg, MenuInventory& menu, bool freePlay);
  bool InMenu(GameSession& s, EvolutionSystem* evo);
  bool Evolving(EvolutionSystem* evo);
  bool CloseMenu(GameSession& s, MenuInventory& menu, EvolutionSystem* evo);
  bool OpenRegister(GameSession& s, MenuGame& mg, MenuMonsterDex& dex);
  bool InRegister(GameSession& s, MenuMonsterDex& dex);
  bool Detail(GameSession& s, MenuMonsterDex& dex);

  Rng rng_;
  Phase phase_ = Phase::Idle;
  int wait_ = 0;
  int freeFrames_ = 0;
  int phaseFrames_ = 0;
  bool evolvePressed_ = false;
  int arranged_ = 0;
  // A drag in progress: from, to, frames done.
  bool dragging_ = false;
  Vector2 dragFrom_, dragTo_;
  int dragFrame_ = 0;
  long visits_ = 0, swaps_ = 0, candyDrags_ = 0, evolvePresses_ = 0, registerVisits_ = 0;
};

}  // namespace content
}  // namespace cf
