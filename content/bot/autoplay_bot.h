#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/storage/store_reads.h"
#include "content/bot/collection_bot.h"

namespace cf {
class Button;
class Character;
class Game;
class CombatCharacter;
class GameObject;
class MenuBattle;
class MenuGame;
class Monster;
class Player;
class SettingManager;
namespace content {
class GameSession;

// How the bot plays: the default is a quick, sure hand; novice_bot.h has a
// newcomer's.
struct BotStyle {
  std::string name = "expert";
  // Frames between a need showing in a fight (a hurt team monster) and the
  // thumb acting on it.
  int reactionFrames = 0;
  // How far from the monster it means to reach a potion may land (world units).
  float aimError = 0;
  // Close enough to the aim to let go.
  float aimTolerance = 0.15f;
  // Whether it throws boosts at all.
  bool boosts = true;
};

// A player that never tires. It looks at the game the way a person looks at
// the screen (what is shown, where things are, how hurt the team is) and acts
// only through touches injected into the session: taps on buttons found by UI
// hit tests, drags of the floating joystick and of the potion aim. It never
// calls a game method, so everything it does is recorded and replayable.
class AutoplayBot {
 public:
  // It moves on through the portal once it has won a few fights on a map and
  // its best monster stands kLevelMargin levels above every wild one met
  // there, or after kMostSecondsPerMap on the map when it is not losing.
  static constexpr int kWinsPerMap = 2;
  static constexpr int kLevelMargin = 2;
  static constexpr float kMostSecondsPerMap = 240.0f;
  // Losing this many more fights than it wins sends it back to the map it
  // came from, to come again kLevelsToComeBack levels stronger.
  static constexpr int kLossesToRetreat = 2;
  static constexpr int kLevelsToComeBack = 3;
  // Wild monsters further than this are out of sight.
  static constexpr float kSightRange = 30.0f;
  // After this long wandering with nothing in sight it goes to where the wild
  // monsters are, as a player who knows the map would.
  static constexpr int kMostWanderFrames = 20 * 60;
  static constexpr int kLookEveryFrames = 10;
  // A team monster below this share of its health gets a heal thrown at it.
  static constexpr float kLowHealth = 0.45f;
  // It takes on a trainer once its best monster stands this many levels above
  // the trainer's strongest (a champion asks for more), plus one per extra monster.
  static constexpr int kTrainerMargin = 2;
  static constexpr int kChampionMargin = 4;

  explicit AutoplayBot(std::uint64_t seed, BotStyle style = {});
  const BotStyle& style() const { return style_; }
  // Decides and injects this frame's input; call once before each Tick.
  void Step(GameSession& session);

  const std::string& activity() const { return activity_; }
  long taps() const { return taps_; }
  long drags() const { return drags_; }
  long potionsThrown() const { return potionsThrown_; }
  long mapChanges() const { return mapChanges_; }
  long retreats() const { return retreats_; }
  const CollectionBot& collection() const { return collection_; }
  bool traded() const { return traded_; }

 private:
  enum class Aim { None, Armed, Dragging };

  bool TapIfShown(GameSession& s, const GameObject* go);
  bool EndScreen(GameSession& s, bool shown, bool& seen, int& count, const char* activity, const Ref<Button>& button);
  void Walk(GameSession& s, Vector2 screenDirection);
  void ReleaseStick(GameSession& s);
  // Lifts a potion aim that is still held.
  void ReleaseAim(GameSession& s);
  void Explore(GameSession& s);
  void ChooseGoal(GameSession& s, Vector3 me);
  void Fight(GameSession& s);
  // The steps of a fight: pick whom a potion is for and arm it, put the aim
  // finger down, drag it over the target and let go.
  void ChooseThrow(GameSession& s, Character& c, MenuBattle& menu);
  void ArmThrow(Monster* target);
  void PressAim(GameSession& s, CombatCharacter& thrower);
  void DragAim(GameSession& s, CombatCharacter& thrower);
  // The steps of Step: the rate popup (true when it used the frame), the
  // home screen, and play (the end screens, the collection, errands, walking, fighting).
  bool AnswerRatePopup(GameSession& s, Game& g);
  void AtHome(GameSession& s, Game& g, Player& p);
  void WhilePlaying(GameSession& s, Game& g, Player& p);
  bool ChooseTrainer(GameSession& s, Vector3 me, int topLevel, bool& badgeToWin);
  // The capture's timing game (capture_bot.cpp); false when none is on.
  bool Capture(GameSession& s);
  // A full-screen ad: watched to its end, then closed; false when none shows.
  bool WatchAd(GameSession& s);
  // Steers along a navigation path towards a point of the ground.
  Vector2 SteerTo(Vector3 from, Vector3 to);
  void NewMap(const std::string& name, long frame);
  // Trading once, taking the store's entries, flipping a setting (economy_bot.cpp);
  // true when it used this frame.
  bool Errands(GameSession& s);
  // The steps of Errands; each true when it used the frame.
  bool AnswerTrade(GameSession& s, MenuGame& inGame);
  bool SettingsErrand(GameSession& s, SettingManager& settings);
  bool StoreErrand(GameSession& s);
  bool StartErrand(GameSession& s, MenuGame& inGame, bool wonOnce);
  bool VisitTrader(GameSession& s, Player& p);
  // Where this throw will really go, off the monster it means (style's aim error).
  void PickAimOffset();

  Rng rng_;
  BotStyle style_;
  std::string activity_ = "start";
  int cooldown_ = 0;  // frames to wait after a tap
  bool stickDown_ = false;
  Vector2 stickOrigin_;
  Vector2 stickDir_;
  int stickFrames_ = 0;
  int wanderFrames_ = 0;
  int framesWandering_ = 0;
  Vector2 wanderDir_{0, 1};

  // Where the run is: the map, since when, and how it went there.
  std::string map_;
  long mapSince_ = 0;
  std::string previousMap_;
  int winsOnMap_ = 0, lossesOnMap_ = 0;
  bool loseSeen_ = false;
  bool retreating_ = false;
  // The team level at which it fled each map.
  std::map<std::string, int> fledAtLevel_;
  int topWildLevel_ = 0;  // the highest wild level met on this map
  bool winSeen_ = false;
  // What it walks towards (a monster, a portal, a passage), and why.
  Ref<GameObject> goal_;
  std::string goalActivity_;
  int lookFrames_ = 0;
  // Getting unstuck: the best distance to the goal lately.
  float bestGoalDistance_ = 1e9f;
  int framesWithoutProgress_ = 0;
  int unstickFrames_ = 0;

  // Potions: the one being aimed and at whom.
  Aim aim_ = Aim::None;
  int aimFrames_ = 0;
  Vector2 aimFinger_;
  Ref<Monster> aimTarget_;
  Vector3 aimOffset_;
  // Frames since it first saw the current need (reaction time).
  int noticing_ = 0;
  bool boostedThisFight_ = false;
  bool inFight_ = false;

  long taps_ = 0, drags_ = 0, potionsThrown_ = 0, mapChanges_ = 0, retreats_ = 0;
  CollectionBot collection_;
  // Badges held and the loop's level bonus, as last read from the store.
  StoreReads storeReads_;
  int badgesHeld_ = 0, loopBonus_ = 0;
  const void* readsFrom_ = nullptr;  // which data manager they came through (compared only)

  // The capture: frames until the committed tap lands (-1: none), and the
  // second chances asked for in this capture.
  int captureTapIn_ = -1;
  int secondChances_ = 0;
  bool captureSeen_ = false;
  long captureTaps_ = 0, adsWatched_ = 0;

 public:
  long captureTaps() const { return captureTaps_; }
  long adsWatched() const { return adsWatched_; }

  // Errands: 0 not yet, 1 under way, 2 done.
  bool traded_ = false, flippedSetting_ = false;
  int storeErrand_ = 0, settingErrand_ = 0;
  int errandFrames_ = 0;
  int storeTries_ = 0, settingTries_ = 0;
};

}  // namespace content
}  // namespace cf
