/*
 * Parses a map name and position, then brings a booted game there over several frames. Step looks
 * at the game's present state on each call, does at most one stage, and returns false until the
 * avatar has been placed. The caller keeps ticking the game between calls so that loads can
 * finish.
 */
#include "content/screenshot_visit.h"

#include <cstdlib>

#include "content/session.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf::content {

std::optional<ScreenshotVisit> ScreenshotVisit::Parse(const std::string& text) {
  // In "Map2:-30:28" a is 4 and b is 8, which leaves "-30" for x and "28" for z. A missing second
  // colon or an empty map name is refused.
  const auto a = text.find(':'), b = a == std::string::npos ? a : text.find(':', a + 1);
  if (b == std::string::npos || a == 0) return std::nullopt;
  char* end = nullptr;
  const std::string xs = text.substr(a + 1, b - a - 1), zs = text.substr(b + 1);
  const float x = std::strtof(xs.c_str(), &end);
  // Text left over after the number, as in "3x", fails the parse.
  if (xs.empty() || *end) return std::nullopt;
  const float z = std::strtof(zs.c_str(), &end);
  if (zs.empty() || *end) return std::nullopt;
  return ScreenshotVisit(text.substr(0, a), {x, 0, z});
}

bool ScreenshotVisit::Step(GameSession&) {
  if (placed_) return true;
  Game* g = NVBehaviour::GAME.get();
  Player* p = NVBehaviour::PLAYER.get();
  NvSceneManager* sm = g ? g->nvSceneManager.get() : nullptr;
  if (!g || !p || !sm || sm->loading()) return false;
  if (g->state() == Game::States::Home) {
    if (p->dataMonster().empty()) p->TryToAddMonster(0, 5, false);
    if (NVBehaviour::DATAMANAGER) NVBehaviour::DATAMANAGER->SetFistLaunch();
    g->SetState(Game::States::Playing);
    return false;
  }
  Scene* s = sm->loadedScene();
  if (!s) return false;
  if (s->name() != map_) {
    // The load is requested once; later calls just wait for the scene's name to match.
    if (!asked_) sm->LoadScene(map_, nullptr);
    asked_ = true;
    return false;
  }
  if (sm->loadingScreen && sm->loadingScreen->gameObject()->activeSelf()) return false;
  if (p->character) p->character->RespawnCharacter(at_);
  placed_ = true;
  return true;
}

}  // namespace cf::content
