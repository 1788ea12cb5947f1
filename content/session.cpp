#include "content/session.h"

#include <chrono>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/store_path.h"
#include "game/framework/game.h"
#include "game/framework/nv_behaviour.h"
#include "game/services/analytics_manager.h"
#include "game/services/nv_manager.h"

namespace cf::content {

GameSession::GameSession() = default;

GameSession::~GameSession() {
  if (world_ && !world_->hasQuit()) Quit();
  world_.reset();
}

bool GameSession::Boot(const SessionOptions& options, std::string* error) {
  auto t0 = std::chrono::steady_clock::now();
  options_ = options;
  if (options.store) {
    store_ = options.store;
  } else {
    std::string err;
    store_ = OpenStore(options.storePath, &err);
    if (!store_) {
      if (error) *error = err;
      return false;
    }
  }
  PlayerPrefs::SetBackend(store_);
  std::string analytics = options.analyticsPath;
  if (analytics.empty() && options.storePath != ":memory:" && !options.store) {
    auto slash = options.storePath.find_last_of('/');
    analytics = (slash == std::string::npos ? std::string() : options.storePath.substr(0, slash + 1)) + "analytics.jsonl";
  }
  AnalyticsManager::SetOutputPath(analytics);

  errorsAtBoot_ = Debug::Count(LogLevel::Error);
  NVBehaviour::ResetServiceSlots();
  RegisterResources();
  world_ = std::make_unique<World>(options.seed);
  world_->scenes().SetBuildList(GameBuildList());
  NVManager::Boot();
  world_->scenes().LoadSceneNow(kMainScene, LoadSceneMode::Single);
  bootSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

void GameSession::Tick() { Tick(options_.fixedStep); }

void GameSession::Tick(float realDelta) {
  world_->MakeCurrent();
  world_->Tick(realDelta);
  ++frames_;
}

void GameSession::Step(int frames) {
  for (int i = 0; i < frames; ++i) Tick();
}

void GameSession::StepSeconds(float seconds) {
  int n = static_cast<int>(seconds / options_.fixedStep + 0.5f);
  Step(n);
}

void GameSession::Pause(bool paused) {
  world_->MakeCurrent();
  world_->Pause(paused);
}

void GameSession::Quit() {
  if (!world_ || world_->hasQuit()) return;
  world_->MakeCurrent();
  world_->Quit();
}

Json GameSession::Summary() const {
  Json j = Json::object();
  j["frames"] = frames_;
  j["sim_seconds"] = static_cast<float>(world_->time().time);
  Game* game = NVBehaviour::GAME.get();
  j["state"] = game ? ToString(game->state()) : "None";
  j["store_writes"] = store_ ? store_->writeCount() : 0;
  j["errors"] = Debug::Count(LogLevel::Error) - errorsAtBoot_;
  Scene* active = world_->scenes().GetActiveScene();
  j["active_scene"] = active ? active->name() : "";
  return j;
}

}  // namespace cf::content
