#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class ParticleSystem;

// The evolution screen: changes the record at once, then plays a short
// cinematic on a stage of its own (the old and new forms flash, pulse and
// swap under a circling camera) and brings the team menu back at the end.
class EvolutionSystem : public AMenu {
 public:
  Ref<GameObject> _pivotCam;
  Ref<GameObject> _spawnMonster;
  Ref<ParticleSystem> _fxEvolution;
  Ref<ParticleSystem> _fxDone;
  // The stage with its own camera, far out of the main camera's reach;
  // shown only with the screen.
  Ref<GameObject> _stage;
  // The team menu the screen stands in for while it plays (the team menu is
  // built above the monsters, so it is handed over as a plain menu).
  Ref<AMenu> _menuInventory;

  // Shows the screen and the stage, hides the team menu, starts the camera's spin.
  void Display() override;
  // Clears the stage and hides the screen.
  void Hide() override;

  // The player's first monster of species currentID becomes nextID; the
  // roster and history are saved before the cinematic starts.
  void LaunchEvolution(int currentID, int nextID);
  // The player's first monster of species monId is super-evolved and saved.
  void LaunchSuperEvolve(int monId);

  // Sequences started and not yet ended by their own Hide.
  int running() const { return _running; }

 private:
  GameObject* SpawnModel(int id);
  void Cry(int id);
  void HideMainHUD();
  // A launch with no such monster: back to the menu unless another sequence runs.
  void NothingToEvolve(int id);
  void EndSequence();
  int _running = 0;
};

}  // namespace cf
