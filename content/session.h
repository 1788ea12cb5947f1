#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/input_tape.h"
#include "engine/core/world.h"
#include "engine/storage/json.h"
#include "engine/storage/pref_store.h"
#include "game/base/save_keys.h"

namespace cf {
class EnemyTrainer;
}

namespace cf::content {

// The screen a run starts on, in pixels (0: the portrait reference); a window
// or page reports its own once it opens.
struct StartScreen {
  int width = 0, height = 0;
  float dpi = 0;
};

struct SessionOptions {
  // A file path, or ":memory:".
  std::string storePath = ":memory:";
  // Use this store instead of opening one (tests).
  std::shared_ptr<PrefStore> store;
  std::uint64_t seed = 1;
  float fixedStep = 1.0f / 60.0f;
  // Where analytics events go (empty: beside a file store, none for memory).
  std::string analyticsPath;
  // Each event's line is also handed here (tests).
  std::function<void(const std::string& line)> analyticsSink;
  // Collect a frame for the renderer each Tick (windows and the browser).
  bool render = true;
  // Which ads the run gets: "house", "none", "nofill" or "fail".
  std::string ads = "none";
  // Developer mode: the quality and scene overlays.
  bool developer = false;
  StartScreen screen;
  // Runs in the new world once its packaged resources are registered, before
  // its scenes are built: the platform's pieces a run keeps in its world
  // (haptics), a test's extra resources.
  std::function<void()> setUpWorld;
};

// One run of the game: the store, the world with the game's scenes, the
// publisher root and the main scene. The native, web and headless loops and
// the tests all drive it through Tick.
class GameSession {
 public:
  GameSession();
  ~GameSession();

  // Opens the store and boots the main scene. False (with a message) when the
  // store file is not the game's (not a database, damaged, another program's):
  // the game never starts on top of it. A store it may not write plays on unsaved.
  bool Boot(const SessionOptions& options, std::string* error);
  // One frame of the fixed step (or of the given real time).
  void Tick();
  void Tick(float realDelta);
  void Step(int frames);
  void StepSeconds(float seconds);
  // Pause / resume and quit, as the platform reports them.
  void Pause(bool paused);
  void Quit();

  // Platform input. Everything a player (or the bot) does goes through these,
  // so a run can be recorded and replayed.
  void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
  void InjectMouse(bool down, Vector2 position);
  void InjectMouseMove(Vector2 position);
  void InjectKey(KeyCode code, bool down);
  void StartRecording() { recording_ = true; }
  const InputTape& tape() const { return tape_; }
  InputTape& tape() { return tape_; }
  // Plays a recorded tape back: its events are injected before their frames,
  // frames take their recorded times, and live input is ignored.
  void SetReplay(InputTape tape);
  bool replaying() const { return replaying_; }

  // A hash of the game state: roster, history, items, badges, world save, loop
  // and level, and the positions (to the millimetre) of the avatar and monsters.
  // What the hash covers, one line per item, to diff two runs that part.
  std::string StateText() const;
  // The stored keys the state text shows in the given way, in its order: the
  // saved-key table's, with each family's members (the traders' from the maps).
  static std::vector<std::string> StateKeys(SavedKey::InHash shown);
  std::string StateHash() const;

  World& world() { return *world_; }
  PrefStore& store() { return *store_; }
  long frames() const { return frames_; }
  float fixedStep() const { return options_.fixedStep; }
  // One JSON object with the run's figures; later layers add theirs.
  Json Summary() const;
  double bootSeconds() const { return bootSeconds_; }

 private:
  SessionOptions options_;
  std::shared_ptr<PrefStore> store_;
  std::unique_ptr<World> world_;
  long frames_ = 0;
  double bootSeconds_ = 0;
  long errorsAtBoot_ = 0;
  void Record(const InputEvent& e);
  void AddCaptureSummary(Json& j) const;
  void Observe();
  void ObserveTrainerFight();
  void ObserveStillness();
  bool recording_ = false;
  bool replaying_ = false;
  std::size_t replayNext_ = 0;
  std::size_t replayScreen_ = 0;
  InputTape tape_;
  // What the run did, watched from the outside each frame.
  struct RunStats {
    int battlesStarted = 0, battlesWon = 0, battlesLost = 0;
    bool inBattle = false, winShown = false, loseShown = false;
    std::vector<std::string> mapsVisited;
    // Outcomes by the map each fight began on.
    struct Fights {
      int won = 0, lost = 0;
    };
    std::string fightMap;
    std::map<std::string, Fights> fightsByMap;
    // Trainer wins (champions included), and champions alone.
    int trainersBeaten = 0, championsBeaten = 0;
    Ref<EnemyTrainer> fightingTrainer;
    // The longest stretch of play with the avatar on one spot and the mode
    // unchanged (a stuck walk, a fight that never ends), in frames.
    struct Still {
      Vector3 at;
      long since = 0, frames = 0;
      std::string map, mode;
    } still, longestStill;
    // The longest stretch of play without a fight beginning, in frames.
    long lastFightFrame = 0, longestWithoutFight = 0;
  } stats_;
};

}  // namespace cf::content
