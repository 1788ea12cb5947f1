/*
 * Carries one run of the game from boot to quit and reports on it. Boot opens the store, makes the
 * world and loads the main scene; it has to succeed before ticking, injecting input or asking for
 * a summary, since these use the world. Tick feeds in recorded input when replaying, advances the
 * world by a frame, then compares the game's live objects with the last frame's flags to keep the
 * counters. The frame counter ties this together: it stamps recorded input, times its replay and
 * measures how long the avatar stands still.
 */
#include "content/session.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "content/collection_menus.h"
#include "content/content.h"
#include "content/house_ads.h"
#include "content/store_warning.h"
#include "content/economy.h"
#include "game/framework/dev_keys.h"
#include "engine/input/input.h"
#include "engine/render/render_module.h"
#include "game/battle/battle_system.h"
#include "game/battle/enemy_trainer.h"
#include "game/battle/trainer_battle_zone.h"
#include "game/framework/data_manager.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/monsters/base_monster.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/store_path.h"
#include "game/flow/game.h"
#include "game/framework/nv_behaviour.h"
#include "game/services/analytics_manager.h"
#include "game/services/nv_manager.h"

namespace cf::content {

GameSession::GameSession() = default;

// A run that hasn't quit yet is quit first, while its world still exists, and then the world is
// destroyed.
GameSession::~GameSession() {
  if (world_ && !world_->hasQuit()) Quit();
  world_.reset();
}

// The store and the ads mode are checked before the world is made, so a bad option returns false
// without starting a world. The error pointer may be null.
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
  AdsMode ads = AdsMode::None;
  if (!ParseAdsMode(options.ads, &ads)) {
    if (error) *error = "unknown ads mode \"" + options.ads + "\" (house, none, nofill or fail)";
    return false;
  }
  // The error count isn't reset for a run, so Summary subtracts this starting value: 5 at boot and
  // 7 later are reported as 2.
  errorsAtBoot_ = Debug::Count(LogLevel::Error);
  // The world owns the run: its service slots, store, analytics output, ads,
  // screen and object ids start fresh here, whatever an earlier run did.
  world_ = std::make_unique<World>(options.seed);
  // This has to follow the world's creation, which starts the ads afresh, and come before
  // NVManager::Boot, whose root is configured from the mode.
  SetAdsMode(ads);
  if (options.screen.width > 0 && options.screen.height > 0)
    Screen::SetSize(options.screen.width, options.screen.height);
  if (options.screen.dpi > 0) Screen::SetDpi(options.screen.dpi);
  // Made in the first run's world, the packaged templates take its first ids,
  // as they always have.
  RegisterResources();
  if (options.setUpWorld) options.setUpWorld();
  // The backend is in place before the services boot and the main scene loads, so what they read
  // through PlayerPrefs comes from this run's store.
  PlayerPrefs::SetBackend(store_);
  std::string analytics = options.analyticsPath;
  // Without a path of its own, the analytics file goes beside the store: "saves/run.db" gives
  // "saves/analytics.jsonl", and a bare "run.db" gives "analytics.jsonl". An in-memory store or
  // one handed in by the caller gets no such default.
  if (analytics.empty() && options.storePath != ":memory:" && !options.store) {
    auto slash = options.storePath.find_last_of('/');
    analytics =
        (slash == std::string::npos ? std::string() : options.storePath.substr(0, slash + 1)) + "analytics.jsonl";
  }
  AnalyticsManager::SetOutputPath(analytics);
  AnalyticsManager::SetSink(options.analyticsSink);
  world_->scenes().SetBuildList(GameBuildList());
  world_->Module<RenderModule>().renderingEnabled = options.render;
  DevMode::Set(options.developer);
  NVManager::Boot();
  world_->scenes().LoadSceneNow(kMainScene, LoadSceneMode::Single);
  bootSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

void GameSession::Tick() { Tick(options_.fixedStep); }

// Throughout the world's tick frames_ is the number of the frame being run, counted from 0.
// Recording and replay both rely on this, so the counter goes up only after the world has ticked.
void GameSession::Tick(float realDelta) {
  world_->MakeCurrent();
  if (recording_) {
    tape_.deltas.push_back(realDelta);
    // A screen entry is stored when size or dpi differs from the last one. The first recorded
    // frame stores one too, so a tape starts with its screen.
    ScreenChange now{frames_, Screen::width(), Screen::height(), Screen::dpi()};
    auto& sc = tape_.screens;
    if (sc.empty() || sc.back().width != now.width || sc.back().height != now.height || sc.back().dpi != now.dpi)
      sc.push_back(now);
  }
  if (replaying_) {
    // Past the end of the tape the caller's own delta is used.
    if (static_cast<std::size_t>(frames_) < tape_.deltas.size())
      realDelta = tape_.deltas[static_cast<std::size_t>(frames_)];
    // Screen changes are applied before the world ticks, as they were in force when the frame was
    // recorded. The index moves past each entry, so none is applied twice.
    for (; replayScreen_ < tape_.screens.size() && tape_.screens[replayScreen_].frame <= frames_; ++replayScreen_) {
      const ScreenChange& c = tape_.screens[replayScreen_];
      Screen::SetSize(c.width, c.height);
      Screen::SetDpi(c.dpi);
    }
  }
  if (replaying_) {
    InputModule& in = InputModule::Of(*world_);
    const auto& ev = tape_.events;
    // Injects what is due and stops at the first later event. With events at frames 4, 4 and 7,
    // the tick of frame 4 injects two and leaves the third waiting.
    for (; replayNext_ < ev.size() && ev[replayNext_].frame <= frames_; ++replayNext_) {
      const InputEvent& e = ev[replayNext_];
      switch (e.kind) {
        case InputEvent::Kind::Touch: in.InjectTouch(e.id, static_cast<TouchPhase>(e.phase), {e.x, e.y}); break;
        case InputEvent::Kind::Mouse: in.InjectMouse(e.down, {e.x, e.y}); break;
        case InputEvent::Kind::MouseMove: in.InjectMouseMove({e.x, e.y}); break;
        case InputEvent::Kind::Key: in.InjectKey(static_cast<KeyCode>(e.id), e.down); break;
      }
    }
  }
  world_->Tick(realDelta);
  ++frames_;
  // The counter has already moved on, so Observe sees the number of finished frames: 1 after the
  // first tick.
  Observe();
}

void GameSession::Record(const InputEvent& e) {
  if (recording_) tape_.events.push_back(e);
}

// Live input is dropped during a replay, so it can't mix with the tape's. Otherwise the event is
// stamped with the frame about to run, which is where the replay injects it again.
void GameSession::InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
  if (replaying_) return;
  Record({frames_, InputEvent::Kind::Touch, fingerId, static_cast<int>(phase), false, position.x, position.y});
  InputModule::Of(*world_).InjectTouch(fingerId, phase, position);
}

void GameSession::InjectMouse(bool down, Vector2 position) {
  if (replaying_) return;
  Record({frames_, InputEvent::Kind::Mouse, 0, 0, down, position.x, position.y});
  InputModule::Of(*world_).InjectMouse(down, position);
}

void GameSession::InjectMouseMove(Vector2 position) {
  if (replaying_) return;
  Record({frames_, InputEvent::Kind::MouseMove, 0, 0, false, position.x, position.y});
  InputModule::Of(*world_).InjectMouseMove(position);
}

void GameSession::InjectKey(KeyCode code, bool down) {
  if (replaying_) return;
  // The key code travels in the event's id field, and Tick casts it back to a KeyCode.
  Record({frames_, InputEvent::Kind::Key, static_cast<int>(code), 0, down, 0, 0});
  InputModule::Of(*world_).InjectKey(code, down);
}

// The frame counter isn't reset here, and the tape's frames count from the session's first tick.
// Call this before ticking: after 100 frames, everything stamped up to 100 would be injected in
// one go.
void GameSession::SetReplay(InputTape tape) {
  tape_ = std::move(tape);
  replaying_ = true;
  replayNext_ = 0;
  replayScreen_ = 0;
}

// Counts changes rather than states: a win panel that stays up for 90 frames adds one win, because
// winShown holds the previous frame's answer.
void GameSession::Observe() {
  Player* p = NVBehaviour::PLAYER.get();
  bool battle = p && p->currentGameMode() == GameMode::Battle;
  Game* g = NVBehaviour::GAME.get();
  if (battle && !stats_.inBattle) {
    stats_.battlesStarted++;
    // A fight counts for the map it began on.
    Scene* s = g && g->nvSceneManager ? g->nvSceneManager->loadedScene() : nullptr;
    // The name is kept after the fight ends, so a result panel that opens later is still credited
    // to the map where the fight began.
    stats_.fightMap = s ? s->name() : "";
  }
  stats_.inBattle = battle;
  ObserveTrainerFight();
  ObserveStillness();
  if (g) {
    bool win = g->menuWin && g->menuWin->gameObject()->activeSelf();
    bool lose = g->menuLose && g->menuLose->gameObject()->activeSelf();
    if (win && !stats_.winShown) {
      stats_.battlesWon++;
      stats_.fightsByMap[stats_.fightMap].won++;
    }
    if (lose && !stats_.loseShown) {
      stats_.battlesLost++;
      stats_.fightsByMap[stats_.fightMap].lost++;
    }
    stats_.winShown = win;
    stats_.loseShown = lose;
    if (g->nvSceneManager)
      if (Scene* s = g->nvSceneManager->loadedScene())
        if (stats_.mapsVisited.empty() || stats_.mapsVisited.back() != s->name()) {
          // The full scan keeps a return visit from adding a second entry: going from A to B and
          // back to A leaves A, B in order of first visit.
          bool seen = false;
          for (auto& m : stats_.mapsVisited) seen |= m == s->name();
          if (!seen) stats_.mapsVisited.push_back(s->name());
        }
  }
}

void GameSession::ObserveTrainerFight() {
  BattleSystem* bs = BattleSystem::Instance();
  // The cast gives null for a battle zone of another kind, so those fights never set the watched
  // trainer.
  auto* zone = bs ? dynamic_cast<TrainerBattleZone*>(bs->battleZone.get()) : nullptr;
  // Watched while unbeaten: the win is counted once, when its flag turns.
  if (zone && zone->enemyTrainer() && !zone->enemyTrainer()->looser())
    stats_.fightingTrainer = Ref<EnemyTrainer>(zone->enemyTrainer());
  // The trainer is read from the saved reference, not the zone, so a defeat is still noticed if
  // the zone is gone by then.
  EnemyTrainer* t = stats_.fightingTrainer.get();
  if (!t || !t->looser()) return;
  stats_.trainersBeaten++;
  if (t->arenaChampion) stats_.championsBeaten++;
  // Dropping the reference stops the same defeat from being counted again on the next frame.
  stats_.fightingTrainer.reset();
}

void GameSession::ObserveStillness() {
  // A step of this much or a change of mode is progress.
  constexpr float kStillRadius = 1.0f;
  Player* p = NVBehaviour::PLAYER.get();
  Game* g = NVBehaviour::GAME.get();
  auto& still = stats_.still;
  // During a fight this moves along with the frame counter, so the gap measured below is 0 and
  // starts to grow when the fight ends.
  if (stats_.inBattle) stats_.lastFightFrame = frames_;
  stats_.longestWithoutFight = std::max(stats_.longestWithoutFight, frames_ - stats_.lastFightFrame);
  // Outside play the stretch restarts on every frame. Clearing the mode makes the first playing
  // frame differ from it, which records a new position and map.
  if (!p || !p->character || !g || g->state() != Game::States::Playing) {
    still.since = frames_;
    still.mode.clear();
    return;
  }
  const Vector3 at = p->character->transform()->position();
  const std::string mode = ToString(p->currentGameMode());
  // Distance is taken from where the stretch began, not from the last frame, so slow movement adds
  // up: at 0.3 units a frame in a straight line, the fourth step reaches 1.2 and starts a new
  // stretch.
  if (mode != still.mode || Vector3::Distance(at, still.at) > kStillRadius) {
    Scene* map = g->nvSceneManager ? g->nvSceneManager->loadedScene() : nullptr;
    still = {at, frames_, 0, map ? map->name() : "", mode};
    return;
  }
  still.frames = frames_ - still.since;
  // Copies the whole stretch, so the report keeps the place, map and mode that belong to the
  // longest time.
  if (still.frames > stats_.longestStill.frames) stats_.longestStill = still;
}

namespace {
// This is the 64-bit FNV-1a hash: each byte is XORed in first and the result is then multiplied by
// the prime. Swapping the two steps would give different hashes.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void Add(const void* data, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  void Add(const std::string& s) {
    Add(s.data(), s.size());
    // The closing zero byte marks where a string ends, so adding "ab" then "c" differs from adding
    // "a" then "bc".
    Add("\0", 1);
  }
  void Add(long long v) { Add(&v, sizeof v); }
  void Add(Vector3 p) {
    // Coordinates are rounded to thousandths before hashing, so 1.2344 goes in as 1234.
    for (float c : {p.x, p.y, p.z}) Add(static_cast<long long>(std::llround(static_cast<double>(c) * 1000.0)));
  }
};
}  // namespace

// A plain key is listed once, and a family gives one key per member, with the TRADED members taken
// from TraderIds. The order of this list is also the order of the lines in StateText, so it
// affects the hash.
std::vector<std::string> GameSession::StateKeys(SavedKey::InHash shown) {
  std::vector<std::string> keys;
  for (const SavedKey& k : SavedKeys()) {
    if (k.hash != shown) continue;
    if (!k.family) keys.push_back(StoredKey(k));
    for (const std::string& m : k.name == SaveKey::TRADED ? TraderIds() : k.members) keys.push_back(StoredKey(k, m));
  }
  return keys;
}

// This text is exactly what StateHash hashes, so a change to its wording, order or rounding
// changes the hash of an unchanged game. Keys marked InHash::No are left out.
std::string GameSession::StateText() const {
  // Read from this run's services, whichever session stepped last.
  world_->MakeCurrent();
  std::string out;
  // Millimetres: the last bits of a float may differ between builds of one run.
  auto vec = [](const Vector3& v) {
    auto mm = [](float c) { return std::llround(static_cast<double>(c) * 1000.0); };
    char b[96];
    std::snprintf(b, sizeof b, "%lld,%lld,%lld mm", mm(v.x), mm(v.y), mm(v.z));
    return std::string(b);
  };
  // These keys are read both as text and as a number. The fallback of -12345 keeps a key with no
  // number apart from one that holds 0.
  for (const std::string& key : StateKeys(SavedKey::InHash::TextAndNumber))
    out += key + "=" + store_->GetString(key, "") + "|" + std::to_string(store_->GetInt(key, -12345)) + "\n";
  for (const std::string& key : StateKeys(SavedKey::InHash::Number))
    out += key + "=" + std::to_string(store_->GetInt(key, -12345)) + "\n";
  if (Player* p = NVBehaviour::PLAYER.get()) {
    for (const auto& d : p->dataMonster()) out += "team " + DumpJson(Json(d)) + "\n";
    if (p->character) out += "avatar " + vec(p->character->transform()->position()) + "\n";
  }
  for (EnemyTrainer* t : world_->FindObjectsOfType<EnemyTrainer>(true))
    out += "trainer " + t->gameObject()->name + (t->looser() ? " beaten" : "") + " at " +
           vec(t->transform()->position()) + "\n";
  for (BaseMonster* m : world_->FindObjectsOfType<BaseMonster>(true)) {
    out += "monster " + std::to_string(m->id()) + " lvl " + std::to_string(m->lvl()) + " at " +
           vec(m->transform()->position()) + "\n";
  }
  return out;
}

std::string GameSession::StateHash() const {
  Fnv f;
  f.Add(StateText());
  // Sixteen hex digits and the terminating zero. The format pads with zeros, so the hash has a
  // fixed length.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(f.h));
  return buf;
}

void GameSession::Step(int frames) {
  for (int i = 0; i < frames; ++i) Tick();
}

void GameSession::StepSeconds(float seconds) {
  // Rounds to the nearest whole frame: with a step of 0.25, 0.6 seconds is 2.4 frames and runs 2.
  int n = static_cast<int>(seconds / options_.fixedStep + 0.5f);
  Step(n);
}

void GameSession::Pause(bool paused) {
  world_->MakeCurrent();
  world_->Pause(paused);
  // The game saved what it keeps; copy the store's log back while nothing is drawn.
  if (paused && store_) store_->Save();
}

void GameSession::Quit() {
  // Without a world, or once it has quit, this does nothing, so a caller may quit before the
  // destructor runs.
  if (!world_ || world_->hasQuit()) return;
  world_->MakeCurrent();
  world_->Quit();
}

Json GameSession::Summary() const {
  // The player, game and battle system are reached through statics, so this run's world has to be
  // made current before they are read.
  world_->MakeCurrent();
  Json j = Json::object();
  j["frames"] = frames_;
  j["sim_seconds"] = static_cast<float>(world_->time().time);
  Game* game = NVBehaviour::GAME.get();
  j["state"] = game ? ToString(game->state()) : "None";
  j["store_writes"] = store_ ? store_->writeCount() : 0;
  j["errors"] = Debug::Count(LogLevel::Error) - errorsAtBoot_;
  if (store_) AddStoreFigures(*store_, j);
  Scene* active = world_->scenes().GetActiveScene();
  j["active_scene"] = active ? active->name() : "";
  j["battles_started"] = stats_.battlesStarted;
  j["battles_won"] = stats_.battlesWon;
  j["battles_lost"] = stats_.battlesLost;
  Json byMap = Json::object();
  for (const auto& [map, f] : stats_.fightsByMap) byMap[map] = Json{{"won", f.won}, {"lost", f.lost}};
  j["fights_by_map"] = std::move(byMap);
  Player* p = NVBehaviour::PLAYER.get();
  int owned = p ? static_cast<int>(p->dataMonster().size()) : 0;
  // Stays 0 when there is no player or the team is empty.
  int top = 0;
  if (p)
    for (const auto& d : p->dataMonster()) top = std::max(top, d.monsterLvl);
  j["monsters_owned"] = owned;
  j["top_level"] = top;
  AddCollectionSummary(*world_, j);
  // Where the avatar and its followers stand, for the browser test and debugging.
  if (p && p->character) {
    auto at = [](Vector3 v) { return Json::array({v.x, v.y, v.z}); };
    j["avatar"] = at(p->character->transform()->position());
    Json followers = Json::array();
    for (const auto& m : p->character->allyMonster())
      if (m) followers.push_back(at(m->transform()->position()));
    j["followers"] = std::move(followers);
  }
  Json maps = Json::array();
  for (auto& m : stats_.mapsVisited) maps.push_back(m);
  j["maps_visited"] = std::move(maps);
  j["loop"] = store_ ? store_->GetInt(StoredKey(SaveKey::LOOP), 0) : 0;
  AddCaptureSummary(j);
  j["trainers_beaten"] = stats_.trainersBeaten;
  j["champions_beaten"] = stats_.championsBeaten;
  // Frames, not game time: a full-screen ad stops the clock but not the run.
  const auto& still = stats_.longestStill;
  // Frame counts become seconds through the fixed step: 150 frames at 0.02 are reported as 3
  // seconds, even if Tick was given other deltas.
  const float perFrame = options_.fixedStep;
  j["longest_still"] = Json{{"seconds", static_cast<float>(still.frames) * perFrame},
                            {"from_second", static_cast<float>(still.since) * perFrame},
                            {"map", still.map},
                            {"mode", still.mode},
                            {"at", Json::array({still.at.x, still.at.z})}};
  j["longest_without_fight_seconds"] = static_cast<float>(stats_.longestWithoutFight) * perFrame;
  j["badges"] = store_ ? store_->GetInt(StoredKey(SaveKey::BADGES), 0) : 0;
  // For the browser test: the mode, whether a trainer fight runs, and the
  // nearest unbeaten trainer that spots the avatar.
  if (p) j["game_mode"] = ToString(p->currentGameMode());
  BattleSystem* bs = BattleSystem::Instance();
  j["trainer_fight"] = bs && bs->state == BattleSystem::State::TrainerBattle;
  if (p && p->character) {
    const Vector3 me = p->character->transform()->position();
    // Beaten trainers and arena champions are passed over. If nobody remains, the nearest_trainer
    // key is left out, so a reader has to allow for its absence.
    EnemyTrainer* nearest = nullptr;
    for (EnemyTrainer* t : world_->FindObjectsOfType<EnemyTrainer>())
      if (!t->looser() && !t->arenaChampion &&
          (!nearest ||
           Vector3::Distance(me, t->transform()->position()) < Vector3::Distance(me, nearest->transform()->position())))
        nearest = t;
    if (nearest) {
      const Vector3 at = nearest->transform()->position();
      j["nearest_trainer"] = Json::array({at.x, at.y, at.z});
    }
  }
  AddEconomySummary(j, *store_);
  j["state_hash"] = StateHash();
  return j;
}

}  // namespace cf::content
