// The state machine and the AI that steers monsters on the map: wild monsters
// roaming, noticing the avatar, chasing it and giving up; the team following
// the avatar in single file. Through the game's monster template and avatar,
// on a flat test ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/species.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/nav/nav.h"
#include "game/battle/battle_system.h"
#include "game/battle/wild_battle_zone.h"
#include "game/flow/game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/chasing_state.h"
#include "game/monsters/feared_state.h"
#include "game/monsters/follow_state.h"
#include "game/monsters/idle_state.h"
#include "game/monsters/monster.h"
#include "game/monsters/roaming_state.h"
#include "game/monsters/state_machine.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/services/sound_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;
using MonsterState = BaseMonster::MonsterState;

namespace {

// Length of one simulated frame in seconds. The timing tolerances are written as multiples of it,
// and loop limits such as 60 * 5 count the same frames, here five seconds' worth.
constexpr float kDt = 1.0f / 60.0f;
// Centre of the test ground. BootOnGround builds a square reaching 25 units to each side, so x
// runs from -1025 to -975 and z from 975 to 1025; an offset beyond 25 on either axis falls off it.
constexpr Vector3 kArena{-1000, 0, 1000};

// --- The generic machine ---------------------------------------------------------

struct Owner {
  std::vector<std::string> log;
};

// The states write into the owner's log rather than their own, so calls made on two different
// states end up in one list and their relative order can be checked.
class Recorder : public State<Owner> {
 public:
  explicit Recorder(std::string n) : name(std::move(n)) {}
  std::string name;
  void OnStateEntered(Owner* o) override { o->log.push_back("enter " + name); }
  void OnStateExit(Owner* o) override { o->log.push_back("exit " + name); }
  void OnStateUpdate(Owner* o) override { o->log.push_back("update " + name); }
};

TEST(StateMachineTest, ChangesExitThenEnterAndIgnoreTheCurrentState) {
  Owner owner;
  Recorder a("a"), b("b");
  StateMachine<Owner> machine(&owner);
  EXPECT_EQ(machine.owner, &owner);
  EXPECT_EQ(machine.currentState, nullptr);
  machine.Update();  // no state: nothing
  machine.ChangeState(&a);
  // Changing to the state that is already current must leave no trace. If the machine restarted
  // it, the log would hold an extra "exit a" and "enter a" before "update a".
  machine.ChangeState(&a);
  machine.Update();
  machine.ChangeState(&b);
  machine.Update();
  EXPECT_EQ(machine.currentState, &b);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"enter a", "update a", "exit a", "enter b", "update b"}));
}

// --- On the map ---------------------------------------------------------------------

AudioSource* Played(const std::string& name) {
  GameObject* go = GameObject::Find("AudioSourceEffects-" + name);
  SoundElement* e = go ? go->GetComponent<SoundElement>() : nullptr;
  return e ? e->audioSource.get() : nullptr;
}

// Distance on the ground plane. Dropping y keeps a height difference between a body and its target
// out of the checks.
float Horizontal(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

class WildAiTest : public cf::testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Gives every species index a cry to load, named "Monster" plus the index: 441 zero samples at
    // 44100 Hz, which is 10 ms of silence. A clip that already exists under the path is kept.
    setUpWorld = [] {
      for (std::size_t i = 0; i < content::Species().size(); ++i) {
        const std::string n = "Monster" + std::to_string(i), path = "Sounds/Effects/" + n;
        if (!Resources::Exists(path))
          Resources::Register(path, AudioClip::Create(n, std::vector<float>(441, 0.0f), 1, 44100));
      }
    };
  }
  // Boots (with this roster, if any) onto a flat ground far from the maps,
  // with the avatar standing in its middle, and plays.
  void BootOnGround(const std::vector<DataMonster>& roster = {}) {
    // The roster has to be in the store before Boot, which is when the team is read. An empty
    // roster leaves the store untouched.
    if (!roster.empty()) store->SetString("MONSTERS1", DumpJson(Json(roster)));
    Boot();
    cf::testing::SetMapsAside(world());
    NVBehaviour::GAME->SetState(Game::States::Playing);
    NavMeshBuildPolygon floor;
    floor.outline = NavMeshBuildPolygon::Rectangle(kArena.x - 25, kArena.z - 25, kArena.x + 25, kArena.z + 25);
    // The surface must exist before RespawnCharacter below, so that the avatar has ground to stand
    // on at kArena.
    GameObject::Create("TestGround")->AddComponent<NavMeshSurface>(NavMeshData::Build({floor}));
    NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Free);
    avatar().RespawnCharacter(kArena);
    Step(1);
  }
  Character& avatar() { return *NVBehaviour::PLAYER->character; }
  // The team in marching order: index 0 walks behind the avatar, and a later one behind the entry
  // before it. It is a reference to the avatar's own list, not a copy.
  std::vector<Ref<Monster>>& followers() { return avatar().allyMonster(); }
  // The offset counts from kArena, which is also where BootOnGround leaves the avatar, so its
  // length is the starting distance between the two. Callers run at least one frame before they
  // look at the AI's state.
  Monster* Wild(int id, Vector3 offset) {
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    Monster* m = InstantiateAs<Monster>(*body, kArena + offset, Quaternion::identity());
    m->InitMonster(id, 2, MonsterState::Wild);
    return m;
  }
  // States are shared instances, so comparing this pointer with a state's Instance() tells which
  // state the monster is in.
  static State<WildMonsterAI>* Current(Monster* m) { return m->wildMonsterAI()->stateMachine()->currentState; }
  // Reads the expected speed from the named agent settings, so the tests keep holding when those
  // settings are tuned.
  static float SettingSpeed(const char* name) {
    return NVBehaviour::RESOURCESMANAGER->GetNavmeshAgentSettings(name)->speed;
  }
};

TEST_F(WildAiTest, WildMonsterRoamsFiveUnitsAtATimeInTwelveDegreeSteps) {
  BootOnGround();
  Monster* m = Wild(3, {0, 0, 10});  // out of the avatar's reach
  Step(1);
  WildMonsterAI* ai = m->wildMonsterAI();
  ASSERT_TRUE(ai);
  EXPECT_TRUE(ai->enabled());
  EXPECT_EQ(Current(m), RoamingState::Instance());
  EXPECT_EQ(m->nav()->speed, SettingSpeed(RoamingState::KEY_FOLDER));
  // The timer is drawn as a whole number from 4 to 8 and counted down from there. A draw of 6
  // reads about 5.98 one frame later: its ceiling is 6 and the difference 0.017, under the two
  // frames (0.033) allowed below.
  const float timer = RoamingState::Instance()->timerRoam();
  EXPECT_GE(timer, 4 - 2 * kDt);
  EXPECT_LE(timer, 8);
  EXPECT_LT(std::ceil(timer) - timer, 2 * kDt) << "a whole number of seconds, just started";

  // Collect the targets of a few roams.
  int roams = 0;
  // The destination before the first roam is only the baseline; a roam is counted when the
  // destination differs from the last one seen.
  Vector3 lastTarget = m->nav()->destination();
  // The limit is 1800 frames, or 30 seconds. Three draws of at most 8 seconds need 24, and the 0.8
  // seconds walked after a roam are not counted against the limit.
  for (int frame = 0; frame < 60 * 30 && roams < 3; ++frame) {
    // Taken before the frame runs, because a new target is measured from where the monster stood
    // when it chose it.
    const Vector3 before = m->transform()->position();
    Step(1);
    const Vector3 target = m->nav()->destination();
    if (target == lastTarget) continue;
    ++roams;
    lastTarget = target;
    EXPECT_NEAR(Horizontal(target, before), RoamingState::ROAM_DISTANCE, 1e-3f);
    EXPECT_NEAR(target.y, before.y, 1e-4f);
    // A target in a 36 degree direction gives 36 / 12 = 3 steps. atan2 returns negative angles for
    // the other half circle, but -24 degrees still gives a whole number, -2.
    const float degrees = std::atan2(target.z - before.z, target.x - before.x) * Mathf::Rad2Deg;
    const float steps = degrees / 12.0f;
    EXPECT_NEAR(steps, std::round(steps), 1e-3f) << degrees;
    // Walked there at the wild pace.
    StepSeconds(0.8f);
    EXPECT_GT(m->nav()->velocity.magnitude(), 0.5f);
    EXPECT_LE(m->nav()->velocity.magnitude(), SettingSpeed(RoamingState::KEY_FOLDER) * 1.01f);
  }
  EXPECT_EQ(roams, 3);
  EXPECT_EQ(ai->characterInSight(), nullptr);
}

TEST_F(WildAiTest, RoamingMonstersShareOneTimer) {
  BootOnGround();
  Wild(0, {-8, 0, 12});
  // 50 frames are about 0.83 seconds, so a draw of 6 now reads about 5.17 and lies 0.83 below its
  // ceiling. A full second would bring it back near a whole number, and it would look freshly
  // drawn.
  Step(50);  // well into the first draw
  const float running = RoamingState::Instance()->timerRoam();
  ASSERT_GT(std::ceil(running) - running, 0.5f);
  Wild(2, {8, 0, 12});
  Step(1);
  const float restarted = RoamingState::Instance()->timerRoam();
  EXPECT_LT(std::ceil(restarted) - restarted, 3 * kDt) << "the newcomer's entry drew it again";
  Step(1);
  // With two monsters roaming, one frame takes two frame lengths off the shared timer, about 0.033
  // seconds instead of 0.017.
  EXPECT_NEAR(restarted - RoamingState::Instance()->timerRoam(), 2 * kDt, 1e-5f) << "each roamer counts it down";
}

TEST_F(WildAiTest, WildMonsterNoticesTheAvatarChasesItAndGivesUpWhenItLeaves) {
  BootOnGround();
  Monster* m = Wild(5, {4, 0, 0});
  WildMonsterAI* ai = nullptr;
  std::vector<Character*> noticed;
  int lost = 0;
  Step(1);
  ai = m->wildMonsterAI();
  // The listeners are added before the wait below lets a search run, so the first sighting is
  // recorded too. They capture locals by reference and must not be called after the test body
  // ends.
  ai->onCharacterDetection.AddListener([&](Character* c) { noticed.push_back(c); });
  ai->onCharacterLostSight.AddListener([&] { ++lost; });
  // Read before the chase changes the agent's speed; the end of the chase has to bring back
  // exactly this value.
  const float wildSpeed = m->nav()->speed;

  // Waiting two intervals makes sure that a search falls inside the wait, wherever the search
  // timer stands when it begins.
  StepSeconds(2 * WildMonsterAI::SEARCH_INTERVAL);
  ASSERT_EQ(noticed, std::vector<Character*>{&avatar()});
  EXPECT_EQ(ai->characterInSight(), &avatar());
  EXPECT_EQ(Current(m), ChasingState::Instance());
  EXPECT_EQ(m->nav()->speed, SettingSpeed(ChasingState::KEY_FOLDER));
  AudioSource* cry = Played("Monster5");
  ASSERT_TRUE(cry) << "it cries out when it starts the chase";
  EXPECT_EQ(cry->pitch, 1.0f);
  EXPECT_LT(Horizontal(m->nav()->destination(), avatar().transform()->position()), 1e-3f);

  // It closes in; searches while the avatar stays in sight report nothing new.
  const float gap = Horizontal(m->transform()->position(), avatar().transform()->position());
  StepSeconds(0.4f);
  // The avatar stands still, so the whole change in distance comes from the monster: at least half
  // a unit in 0.4 seconds.
  EXPECT_LT(Horizontal(m->transform()->position(), avatar().transform()->position()), gap - 0.5f);
  EXPECT_EQ(noticed.size(), 1u);

  // The avatar gets away: the chase ends and the old pace comes back.
  avatar().TpCharacter(kArena + Vector3{-15, 0, -15});
  StepSeconds(2 * WildMonsterAI::SEARCH_INTERVAL);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(ai->characterInSight(), nullptr);
  EXPECT_EQ(Current(m), RoamingState::Instance());
  EXPECT_EQ(m->nav()->speed, wildSpeed);

  // Back in range: noticed again.
  avatar().TpCharacter(m->transform()->position() + Vector3{3, 0, 0});
  StepSeconds(2 * WildMonsterAI::SEARCH_INTERVAL);
  // Losing sight cleared the sighting, so the same avatar counts as newly noticed and the event
  // fires a second time.
  EXPECT_EQ(noticed.size(), 2u);
  EXPECT_EQ(Current(m), ChasingState::Instance());
}

TEST_F(WildAiTest, NobodyHuntsUnlessThePlayerPlaysAndWalksFreely) {
  // One situation in which hunting is off. The first two cases break the game state and the other
  // three the game mode, with the other condition left as hunting needs it, so either one alone
  // must be enough to stop it.
  struct Case {
    const char* what;
    Game::States state;
    GameMode mode;
  };
  for (const Case& c : {Case{"behind the home menu", Game::States::Home, GameMode::Free},
                        Case{"on the win screen", Game::States::Win, GameMode::Free},
                        Case{"in a menu", Game::States::Playing, GameMode::Menu},
                        Case{"in a fight", Game::States::Playing, GameMode::Battle},
                        Case{"approached by a trainer", Game::States::Playing, GameMode::Trainer}}) {
    BootOnGround();
    // Set after BootOnGround, which itself switches to Playing and Free, and before the monster
    // exists, so that it never sees a moment of free play.
    NVBehaviour::GAME->SetState(c.state);
    NVBehaviour::PLAYER->SetCurrentGameMode(c.mode);
    Monster* m = Wild(1, {3, 0, 0});
    StepSeconds(1);
    EXPECT_EQ(m->wildMonsterAI()->characterInSight(), nullptr) << c.what;
    EXPECT_EQ(Current(m), RoamingState::Instance()) << c.what;

    // The counter-check: once both conditions hold, the same monster does notice the avatar. The
    // blank result above was therefore due to the state or mode, not to a monster unable to see.
    NVBehaviour::GAME->SetState(Game::States::Playing);
    NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Free);
    // The avatar may have been hidden or moved by the state's own screens.
    avatar().TpCharacter(m->transform()->position() + Vector3{3, 0, 0});
    StepSeconds(2 * WildMonsterAI::SEARCH_INTERVAL);
    EXPECT_EQ(m->wildMonsterAI()->characterInSight(), &avatar()) << c.what << ", then playing freely";
    // Ends this session and swaps in an empty store, so the next case boots without anything saved
    // by this one.
    session.reset();
    store = std::make_shared<MemoryStore>();
  }
}

TEST_F(WildAiTest, SwitchingTheAiOffEndsTheChaseWithTheSpeedFromBefore) {
  BootOnGround();
  Monster* m = Wild(5, {4, 0, 0});
  Step(1);
  const float before = m->nav()->speed;
  StepSeconds(2 * WildMonsterAI::SEARCH_INTERVAL);
  ASSERT_EQ(Current(m), ChasingState::Instance());
  // Entering battle switches the AI off. The chase must be left properly on the way out, or the
  // monster would keep the chase speed and go on running to its old destination.
  m->ChangeStateMonster(MonsterState::Battle);
  Step(1);
  EXPECT_FALSE(m->wildMonsterAI()->enabled());
  EXPECT_EQ(Current(m), IdleState::Instance());
  EXPECT_EQ(m->nav()->speed, before);
  EXPECT_LT(Horizontal(m->nav()->destination(), m->transform()->position()), 0.2f) << "stops where it stands";
}

TEST_F(WildAiTest, FearedMonsterCriesAndGetsItsSpeedBack) {
  BootOnGround();
  Monster* m = Wild(7, {0, 0, 10});
  Step(1);
  StateMachine<WildMonsterAI>* machine = m->wildMonsterAI()->stateMachine();
  const float before = m->nav()->speed;
  // A baseline for the counter, so effects played while booting do not matter; exactly one more
  // must follow.
  const long played = Sounds()->effectsPlayed();
  machine->ChangeState(FearedState::Instance());
  EXPECT_EQ(Sounds()->effectsPlayed(), played + 1);
  ASSERT_TRUE(Played("Monster7"));
  // A value that neither the settings nor the saved speed would give, so the check below passes
  // only if leaving the state writes the old speed back.
  m->nav()->speed = 9;  // whatever fear does to it
  machine->ChangeState(IdleState::Instance());
  EXPECT_EQ(m->nav()->speed, before) << "the speed it had when fear struck";
}

// --- In the game's own map ----------------------------------------------------------

// The first map as it loads, with its spawners' monsters: one of them notices
// the avatar standing near it, runs to it, and its touch starts a wild battle.
// Behind the home menu the same monster leaves the avatar alone.
TEST_F(WildAiTest, ASpawnedMonsterChasesTheAvatarInPlayAndItsTouchStartsAWildBattle) {
  store->SetString("MONSTERS1", DumpJson(Json(std::vector<DataMonster>{DataMonster(0, 5)})));
  Boot();
  StepSeconds(3);
  ASSERT_EQ(NVBehaviour::GAME->state(), Game::States::Home);

  // The roaming monster that stands farthest from the others, so that only
  // it can reach the avatar first.
  std::vector<Monster*> roaming;
  // Followers are monsters with a running AI as well, so the Wild state is what keeps the avatar's
  // own team out of this list.
  for (Monster* m : FindObjectsOfType<Monster>(false))
    if (m->currentState() == MonsterState::Wild && m->wildMonsterAI() && m->wildMonsterAI()->enabled())
      roaming.push_back(m);
  ASSERT_FALSE(roaming.empty()) << "the map's spawners put roaming monsters on it";
  Monster* wild = nullptr;
  // Starts below any distance so that the first candidate is taken. A monster with no neighbour
  // keeps nearest at 1e9 and wins.
  float loneliest = -1;
  for (Monster* m : roaming) {
    float nearest = 1e9f;
    for (Monster* o : roaming)
      if (o != m) nearest = std::min(nearest, Horizontal(o->transform()->position(), m->transform()->position()));
    if (nearest > loneliest) {
      loneliest = nearest;
      wild = m;
    }
  }
  WildMonsterAI* ai = wild->wildMonsterAI();
  const float roamSpeed = wild->nav()->speed;

  // Four units from the monster, in the first direction with open ground.
  auto nextToIt = [&] {
    const Vector3 here = wild->transform()->position();
    // Tries eight directions 45 degrees apart, beginning with +x; k = 2 gives the spot four units
    // along +z. The raycast returns true when a wall lies between, so the first clear line is
    // used. If all eight are blocked, the spot along forward is returned unchecked.
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>(k) * Mathf::PI / 4;
      const Vector3 spot = here + Vector3{std::cos(a), 0, std::sin(a)} * 4.0f;
      NavMeshHit wall;
      if (!NavMesh::Raycast(here, spot, wall, NavMesh::AllAreas)) return spot;
    }
    return here + Vector3::forward() * 4.0f;
  };
  avatar().TpCharacter(nextToIt());
  StepSeconds(1);
  // Rules out a trivial reason for not being noticed: the avatar really stands on walkable ground
  // near the monster.
  ASSERT_TRUE(avatar().nav()->isOnNavMesh());
  EXPECT_EQ(ai->characterInSight(), nullptr) << "behind the home menu the map is scenery";
  EXPECT_NE(Current(wild), ChasingState::Instance());

  NVBehaviour::GAME->SetState(Game::States::Playing);
  // Placed anew because the monster has been free to roam during the second behind the menu.
  avatar().TpCharacter(nextToIt());
  const float start = Time::time();
  // Stays negative if the event never fires, which the check after the loop relies on.
  float noticed = -1;
  ai->onCharacterDetection.AddListener([&](Character*) { noticed = Time::time(); });
  BattleSystem* battle = BattleSystem::Instance();
  ASSERT_TRUE(battle);
  float fastest = 0;
  for (int i = 0; i < 60 * 5 && battle->state == BattleSystem::State::None; ++i) {
    Step();
    // Sampled only while the chase is the current state, so the roaming speed cannot enter the
    // maximum.
    if (Current(wild) == ChasingState::Instance()) fastest = std::max(fastest, wild->nav()->velocity.magnitude());
  }
  ASSERT_GE(noticed, 0) << "the search runs while playing";
  EXPECT_LE(noticed - start, WildMonsterAI::SEARCH_INTERVAL + 2 * kDt);
  EXPECT_GT(fastest, roamSpeed) << "it runs at the chase pace";
  ASSERT_EQ(battle->state, BattleSystem::State::WildBattle) << "its touch started a fight";
  // The cast gives null for another kind of zone, so this also checks that the fight was set up as
  // a wild one.
  auto* zone = dynamic_cast<WildBattleZone*>(battle->battleZone.get());
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->enemy(), wild);
  EXPECT_EQ(NVBehaviour::PLAYER->currentGameMode(), GameMode::Battle);
  EXPECT_FALSE(ai->enabled()) << "in the fight the AI lets go";
  EXPECT_EQ(Current(wild), IdleState::Instance());
}

// While a fight runs, a wild monster heading for its arena turns away and
// keeps out: none walks in among the fighters or over the battle buttons.
TEST_F(WildAiTest, WildMonstersKeepOutOfARunningFight) {
  store->SetString("MONSTERS1", DumpJson(Json(std::vector<DataMonster>{DataMonster(0, 8)})));
  Boot();
  StepSeconds(3);
  NVBehaviour::GAME->SetState(Game::States::Playing);
  Step(2);
  // The fight is staged at a fixed spot on the game's own map, not on the test ground, which this
  // test does not build.
  avatar().RespawnCharacter({0, 0, -22});
  Step(2);
  BattleSystem* battle = BattleSystem::Instance();
  auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
  // Half a unit from the avatar, close enough for a touch to start the fight within the ten frames
  // allowed below.
  Monster* enemy =
      InstantiateAs<Monster>(*body, avatar().transform()->position() + Vector3(0, 0, 0.5f), Quaternion::identity());
  enemy->InitMonster(7, 2, MonsterState::Wild);
  for (int i = 0; i < 10 && battle->state == BattleSystem::State::None; ++i) Step();
  ASSERT_EQ(battle->state, BattleSystem::State::WildBattle);
  const Vector3 centre = battle->battleZone->transform()->position();
  // Starts 11 units from the centre, outside the keep-out distance, so it has to approach before
  // the rule can turn it away.
  Monster* roamer = InstantiateAs<Monster>(*body, centre + Vector3(11, 0, 0), Quaternion::identity());
  roamer->InitMonster(2, 2, MonsterState::Wild);
  Step(2);
  ASSERT_TRUE(roamer->nav() && roamer->nav()->isActiveAndEnabled());
  float closest = 1e9f;
  // Runs at most six seconds and stops if the fight ends, since the keep-out holds only while one
  // is running. Setting the destination again before each frame overrides whatever the AI chose in
  // the previous one.
  for (int i = 0; i < 60 * 6 && battle->state != BattleSystem::State::None; ++i) {
    // A roamer that keeps choosing to walk straight at the fight.
    roamer->nav()->SetDestination(centre);
    Step();
    closest = std::min(closest, Horizontal(roamer->transform()->position(), centre));
  }
  // The half unit of slack allows for the distance a walking monster covers before it has turned
  // round.
  EXPECT_GE(closest, WildMonsterAI::FIGHT_KEEP_OUT - 0.5f);
}

// --- The team --------------------------------------------------------------------------

class FollowTest : public WildAiTest {
 protected:
  void SetUp() override {
    WildAiTest::SetUp();
    BootOnGround({DataMonster(0, 3), DataMonster(2, 4), DataMonster(4, 2)});
    // Later tests index the followers directly. A fatal failure here in SetUp keeps the test body
    // from running with too short a list.
    ASSERT_EQ(followers().size(), 3u);
  }
};

TEST_F(FollowTest, TeamWalksInSingleFileBehindTheAvatar) {
  for (auto& f : followers()) {
    ASSERT_TRUE(f->nav()->isOnNavMesh());
    EXPECT_TRUE(f->wildMonsterAI()->enabled());
    EXPECT_EQ(Current(f.get()), FollowState::Instance());
  }
  // The avatar jumps 12 units along +z and leaves the team behind at lower z, so the file forms
  // towards -z and the order can be read from z alone.
  avatar().TpCharacter(kArena + Vector3{0, 0, 12});
  StepSeconds(6);
  const Vector3 a = avatar().transform()->position();
  for (std::size_t i = 0; i < followers().size(); ++i) {
    Monster* f = followers()[i].get();
    // The spacing is checked along the chain: follower 0 against the avatar, follower 2 against
    // follower 1. Measuring all of them from the avatar would not show a gap inside the file.
    const Vector3 origin = i == 0 ? a : followers()[i - 1]->transform()->position();
    EXPECT_NEAR(Horizontal(f->transform()->position(), origin), FollowState::FOLLOW_DISTANCE, 0.3f) << "follower " << i;
    // In line behind the avatar, each farther back than the one before.
    EXPECT_LT(f->transform()->position().z, origin.z) << "follower " << i;
    EXPECT_LT(f->nav()->velocity.magnitude(), 0.1f) << "follower " << i << " has arrived";
  }
  EXPECT_EQ(followers()[0]->wildMonsterAI()->characterInSight(), nullptr) << "followers do not hunt the avatar";
}

TEST_F(FollowTest, FollowerNearTheAvatarStopsWhateverItsOrigin) {
  avatar().TpCharacter(kArena);
  followers()[0]->TpMonster(kArena + Vector3{0, 0, 9});
  followers()[1]->TpMonster(kArena + Vector3{1, 0, 0});  // its origin (follower 0) is 9 away
  Step(2);
  // Follower 1 is 1 unit from the avatar but about 9.06 from follower 0, the square root of 1 +
  // 81. Distance to its origin alone would make it walk, so it is nearness to the avatar that
  // stops it.
  EXPECT_TRUE(followers()[1]->nav()->isStopped);
  EXPECT_FALSE(followers()[0]->nav()->isStopped) << "follower 0 is farther than 2.7 and walks";
}

TEST_F(FollowTest, FollowerStandingOnItsOriginAimsAtTheOriginItself) {
  avatar().TpCharacter(kArena);
  Monster* lead = followers()[0].get();
  Monster* second = followers()[1].get();
  lead->TpMonster(kArena + Vector3{6, 0, 6});
  second->TpMonster(kArena + Vector3{6, 0, 6});
  // The positions must be exactly equal for this case: the direction between the two then has zero
  // length and gives no side on which to keep the follow distance.
  ASSERT_EQ(second->transform()->position(), lead->transform()->position());
  // The state is updated directly instead of through a frame, which could move the two apart
  // before the target is chosen.
  FollowState::Instance()->OnStateUpdate(second->wildMonsterAI());
  EXPECT_FALSE(second->nav()->isStopped);
  EXPECT_LT(Horizontal(second->nav()->destination(), lead->transform()->position()), 1e-5f);
}

TEST_F(FollowTest, LosingSightInFollowOnlyClearsTheSighting) {
  Monster* f = followers()[0].get();
  WildMonsterAI* ai = f->wildMonsterAI();
  int lost = 0;
  ai->onCharacterLostSight.AddListener([&] { ++lost; });
  ai->SearchForCharacter();  // a volume's event may ask even a follower to look
  ASSERT_EQ(ai->characterInSight(), &avatar());
  Step(1);
  EXPECT_EQ(Current(f), FollowState::Instance()) << "a follower goes back to following at once";
  // About 28 units from the centre, well out of sight. The search is then called by hand, so the
  // result does not depend on a search timer.
  avatar().TpCharacter(kArena + Vector3{20, 0, 20});
  ai->SearchForCharacter();
  // The event fires as it does for a wild monster, but the state differs: a chaser that loses
  // sight goes to roaming, while a follower must stay in its follow state or it would leave the
  // team.
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(ai->characterInSight(), nullptr);
  EXPECT_EQ(Current(f), FollowState::Instance());
}

}  // namespace
