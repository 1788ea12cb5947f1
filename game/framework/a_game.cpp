/*
 * Gives each state a printable name and passes on real state changes.
 */
#include "game/framework/a_game.h"

namespace cf {

const char* ToString(AGame::States s) {
  switch (s) {
    case AGame::States::None: return "None";
    case AGame::States::Home: return "Home";
    case AGame::States::Playing: return "Playing";
    case AGame::States::Lose: return "Lose";
    case AGame::States::Win: return "Win";
  }
  return "?";
}

void AGame::SetState(States v) {
  if (v == _state) return;
  // Stored before the listeners run, so one that calls state() already sees the new value.
  _state = v;
  onStateChange.Invoke(v);
  OnStateChanged(v);
}

}  // namespace cf
