// Monster behaviour through the game's own monster template: states and their
// agent settings, the battle loop with its hits and timers, damage side
// effects, death shrinks, the wild freeze, the mesh re-placement and abilities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/species.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/nav/nav.h"
#include "game/battle/a_battle_zone.h"
#include "game/battle/battle_system.h"
#include "game/flow/game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/event_anim_monster.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_ability.h"
#include "game/monsters/monster_ability_controller.h"
#include "game/monsters/monster_stat.h"
#include "game/monsters/targeted_ability.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;
using MonsterState = BaseMonster::MonsterState;

namespace {

// The length of one frame, used below as the unit for timing tolerances.
constexpr float kDt = 1.0f / 60.0f;
// Far from anything the maps place, so only this test's objects meet here.
constexpr Vector3 kArena{1000, 0, 1000};

// A fight's zone reduced to its target choice: the nearest living monster of
// the other side. Like the real zones, it puts a beaten monster out of the
// fight and shrinks it away.
class TestZone : public ABattleZone {
 public:
  // Held as Refs, so a monster destroyed during a test reads as empty and is passed over by
  // GetTarget.
  std::vector<Ref<Monster>> allies, enemies;
  // Counts the target requests, which lets tests tell a monster that keeps asking from one that
  // has stopped.
  int asks = 0;

  // Finds the asker's side by looking for it among the allies; one that is not there counts as an
  // enemy. Returns the closest living monster of the other side, or nullptr if there is none. At
  // equal distance the one placed first wins. Inactive monsters are still offered, which the
  // hidden target test depends on.
  Monster* GetTarget(Monster* monster) override {
    ++asks;
    bool ally = false;
    for (auto& a : allies) ally = ally || a.get() == monster;
    Monster* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (auto& c : ally ? enemies : allies) {
      if (!c || c->pv() <= 0) continue;
      float d = Vector3::Distance(c->transform()->position(), monster->transform()->position());
      if (d < bestDistance) {
        bestDistance = d;
        best = c.get();
      }
    }
    return best;
  }
  // Registers the monster on one side and plays the zone's part at its death. Leaving the battle
  // state comes first, then the shrink. A monster that was never placed keeps its body where it
  // is.
  void Place(Monster* m, bool ally) {
    (ally ? allies : enemies).emplace_back(m);
    m->onMonsterDead.AddListener([](Monster* dead) {
      dead->ChangeStateMonster(MonsterState::none);
      dead->DeadMonster();
    });
  }
};

// Short silent clips for the sounds monsters make, unless the game has its own.
void RegisterTestSounds() {
  std::vector<std::string> names = {"Punch1", "Punch2", "Punch3"};
  for (std::size_t i = 0; i < content::Species().size(); ++i) names.push_back("Monster" + std::to_string(i));
  for (const auto& n : names) {
    const std::string path = "Sounds/Effects/" + n;
    if (!Resources::Exists(path))
      Resources::Register(path, AudioClip::Create(n, std::vector<float>(441, 0.0f), 1, 44100));
  }
}

// The pooled player of an effect that has played at least once, or nullptr.
AudioSource* Played(const std::string& name) {
  // Relies on the name the sound manager gives its pooled objects. An effect that never played has
  // no such object, and the result is nullptr instead of a failure.
  GameObject* go = GameObject::Find("AudioSourceEffects-" + name);
  SoundElement* e = go ? go->GetComponent<SoundElement>() : nullptr;
  return e ? e->audioSource.get() : nullptr;
}

// Returns -1 when there is no vibration manager, which cannot be mistaken for a count of zero.
int Impacts() {
  VibrationManager* v = NVManager::instance ? NVManager::instance->vibrationManager.get() : nullptr;
  return v ? v->impactCount() : -1;
}

// Root objects of that name in the loaded scenes.
std::vector<GameObject*> Roots(World& world, const std::string& name) {
  // Collects every match, because several effects can carry the same name at once and the tests
  // need either their number or any one at the right spot.
  std::vector<GameObject*> out;
  for (Scene* s : world.scenes().SearchOrder())
    for (GameObject* go : s->GetRootGameObjects())
      if (go->name == name) out.push_back(go);
  return out;
}

// Distance on the ground with height left out, for effects raised above a monster and for points
// whose height may differ.
float Horizontal(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

class MonsterBehaviourTest : public cf::testing::GameFixture {
 protected:
  // The sound hook is set before Boot so that it takes part in setting up the world. After the
  // boot come an empty floor, a zone and Free mode, so each test starts from the same quiet arena.
  void SetUp() override {
    GameFixture::SetUp();
    setUpWorld = RegisterTestSounds;
    Boot();
    cf::testing::SetMapsAside(world());
    GameObject* ground = GameObject::Create("TestGround");
    NavMeshBuildPolygon floor;
    // The floor reaches 20 units from the arena's centre in each direction. Positions in the tests
    // must stay inside it, except where leaving the mesh is the point.
    floor.outline = NavMeshBuildPolygon::Rectangle(kArena.x - 20, kArena.z - 20, kArena.x + 20, kArena.z + 20);
    ground->AddComponent<NavMeshSurface>(NavMeshData::Build({floor}));
    zone = GameObject::Create("TestZone")->AddComponent<TestZone>();
    // Uses the running battle system if there is one and creates it otherwise, then points it at
    // the test zone so that monsters ask that zone for their targets.
    BattleSystem* battle = BattleSystem::Instance();
    if (!battle) battle = GameObject::Create("BattleSystem")->AddComponent<BattleSystem>();
    battle->battleZone = Ref<ABattleZone>(zone);
    NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Free);
  }

  // Creates a monster from the game's own template and enters the given state at once. Listeners
  // added by a test come later, so they do not see this first state entry.
  Monster* Spawn(int id, int lvl, MonsterState state, Vector3 offset = {}) {
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    Monster* m = InstantiateAs<Monster>(*body, kArena + offset, Quaternion::identity());
    m->InitMonster(id, lvl, state);
    return m;
  }

  TestZone* zone = nullptr;
};

// --- States ------------------------------------------------------------------

struct StateCase {
  // One row of the state table: the state to enter and what tag, agent and stun effect must look
  // like right afterwards.
  MonsterState state;
  const char* tag;      // entered from Wild, which tags "Monster"
  const char* setting;  // whose speed the agent ends with
  bool stopped;
  bool stun;
};

// Readable case names, in the test name and in its parameter comment.
std::string Name(const StateCase& c) { return ToString(c.state); }
// The test framework finds this overload through the argument's type and uses it to print the
// parameter, instead of dumping the bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* os) { *os << Name(c); }

class MonsterStateEntry : public MonsterBehaviourTest, public ::testing::WithParamInterface<StateCase> {};

// Every row starts from Wild. States that bring no agent setting of their own, Capture and none,
// are therefore expected to end with the wild speed.
TEST_P(MonsterStateEntry, SetsTagAgentAndEffects) {
  const StateCase& c = GetParam();
  Monster* m = Spawn(2, 3, MonsterState::Wild);
  ASSERT_TRUE(m->nav());
  // The three settings must differ for the speed to tell which one applies.
  const float follow = m->_followNavSetting->speed, wild = m->_wildNavSetting->speed,
              battle = m->_battleNavSetting->speed;
  // If two settings shared a speed, the check below could pass with the wrong one applied, so the
  // test stops here instead.
  ASSERT_TRUE(follow != wild && wild != battle && battle != follow);
  std::vector<MonsterState> raised;
  // Added after the spawn, so the entry into Wild is not in the list and exactly one event is
  // expected.
  m->onMonsterStateChanged.AddListener([&](MonsterState s) { raised.push_back(s); });

  m->ChangeStateMonster(c.state);
  EXPECT_EQ(raised, std::vector<MonsterState>{c.state});
  EXPECT_EQ(m->currentState(), c.state);
  EXPECT_EQ(m->gameObject()->tag, c.tag);
  const std::string s = c.setting;
  EXPECT_EQ(m->nav()->speed, s == "follow" ? follow : s == "battle" ? battle : wild);
  EXPECT_EQ(m->nav()->angularSpeed, s == "follow"   ? m->_followNavSetting->angularSpeed
                                    : s == "battle" ? m->_battleNavSetting->angularSpeed
                                                    : m->_wildNavSetting->angularSpeed);
  EXPECT_EQ(m->nav()->isStopped, c.stopped);
  GameObject* stun = m->currentFxStun();
  // Asserted first, since the pointer is used below only when an effect is there.
  ASSERT_EQ(stun != nullptr, c.stun);
  if (stun) {
    // The effect hangs 1.3 units above the monster's position. It has no parent link to the
    // monster, so it does not follow or shrink with it.
    EXPECT_LT(Vector3::Distance(stun->transform()->position(), m->transform()->position() + Vector3{0, 1.3f, 0}),
              1e-4f);
    EXPECT_NE(stun->transform()->parent(), m->transform()) << "not parented";
    // Turned 90 degrees about x: its up is the world's forward.
    EXPECT_LT(Vector3::Distance(stun->transform()->up(), Vector3::forward()), 1e-4f);
  }
}

// Battle is the one state here that stops the agent, as a fighter waits before it moves. Capture
// is the one with the stun effect, and Follow the one that drops the Monster tag.
INSTANTIATE_TEST_SUITE_P(States, MonsterStateEntry,
                         ::testing::Values(StateCase{MonsterState::Follow, "Untagged", "follow", false, false},
                                           StateCase{MonsterState::Battle, "Monster", "battle", true, false},
                                           StateCase{MonsterState::Wild, "Monster", "wild", false, false},
                                           StateCase{MonsterState::Capture, "Monster", "wild", false, true},
                                           StateCase{MonsterState::none, "Monster", "wild", false, false}),
                         [](const auto& info) { return Name(info.param); });

TEST_F(MonsterBehaviourTest, StunEffectIsShownOnceAndLeavesWithAnyStateEntry) {
  Monster* m = Spawn(4, 2, MonsterState::Battle);
  int raised = 0;
  m->onMonsterStateChanged.AddListener([&](MonsterState) { ++raised; });
  m->ChangeStateMonster(MonsterState::Capture);
  // Kept as a Ref because the raw pointer would dangle once the effect is destroyed. The Ref
  // simply turns empty.
  Ref<GameObject> first(m->currentFxStun());
  m->ChangeStateMonster(MonsterState::Capture);
  Ref<GameObject> second(m->currentFxStun());
  // Removal completes in the next frame, so both references are checked after this step and not
  // straight after the state change.
  Step(1);
  EXPECT_FALSE(first) << "the earlier stun went before the new one came";
  ASSERT_TRUE(second);
  EXPECT_EQ(raised, 2) << "re-entering the same state still raises the event";
  // Entering any state clears the stun, even one that shows no effect of its own. Otherwise the
  // effect would stay behind, since it is not parented to the monster.
  m->ChangeStateMonster(MonsterState::none);
  Step(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(m->currentFxStun(), nullptr);
}

// --- The wild freeze -----------------------------------------------------------

struct FreezeCase {
  // One row of the freeze table: a monster state, the game modes it goes through and whether its
  // agent ends up stopped.
  MonsterState state;
  std::vector<GameMode> modes;  // applied in order, from Free
  bool stopped;
};

// Joins the state and the modes with underscores, giving names such as Wild_Battle_Free. Test
// names have to be unique and made of letters, digits and underscores.
std::string Name(const FreezeCase& c) {
  std::string out = ToString(c.state);
  for (GameMode m : c.modes) out += std::string("_") + ToString(m);
  return out;
}
void PrintTo(const FreezeCase& c, std::ostream* os) { *os << Name(c); }

class WildFreeze : public MonsterBehaviourTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(WildFreeze, GameModeStopsAndReleasesOnlyWildAgents) {
  const FreezeCase& c = GetParam();
  Monster* m = Spawn(0, 2, c.state);
  Step(2);
  for (GameMode mode : c.modes) NVBehaviour::PLAYER->SetCurrentGameMode(mode);
  EXPECT_EQ(m->nav()->isStopped, c.stopped);
}

// Battle stops a wild agent and Free releases it; Menu, Trainer and Loose change neither. The last
// row stays stopped after Free because the battle state itself stopped that agent, and the release
// is for wild ones alone.
INSTANTIATE_TEST_SUITE_P(Modes, WildFreeze,
                         ::testing::Values(FreezeCase{MonsterState::Wild, {GameMode::Battle}, true},
                                           FreezeCase{MonsterState::Wild, {GameMode::Battle, GameMode::Free}, false},
                                           // Other modes leave the agent as it was.
                                           FreezeCase{MonsterState::Wild, {GameMode::Battle, GameMode::Menu}, true},
                                           FreezeCase{MonsterState::Wild, {GameMode::Menu}, false},
                                           FreezeCase{MonsterState::Wild, {GameMode::Trainer, GameMode::Loose}, false},
                                           // Only wild monsters freeze.
                                           FreezeCase{MonsterState::Follow, {GameMode::Battle}, false},
                                           FreezeCase{MonsterState::Battle, {GameMode::Battle, GameMode::Free}, true}),
                         [](const auto& info) { return Name(info.param); });

TEST_F(MonsterBehaviourTest, FrozenWildMonsterStandsStillUntilFreeMode) {
  Monster* m = Spawn(0, 2, MonsterState::Wild);
  Step(2);
  // A destination 6 units away keeps the agent walking when the mode changes, so standing still
  // afterwards is the work of the freeze.
  m->nav()->SetDestination(kArena + Vector3{6, 0, 0});
  StepSeconds(0.5f);
  NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Battle);
  StepSeconds(0.5f);  // time to brake
  // Measured after the half second for braking. Taken at the moment of the mode change, it would
  // count the last bit of sliding as movement.
  const Vector3 held = m->transform()->position();
  StepSeconds(2);
  EXPECT_LT(Vector3::Distance(m->transform()->position(), held), 1e-3f);
  NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Free);
  StepSeconds(1);
  EXPECT_GT(Vector3::Distance(m->transform()->position(), held), 0.5f) << "walks on once the fight is over";
}

// --- The battle loop -------------------------------------------------------------

// One recorded hit.
struct Hit {
  // The time, the loss and the distance are copied when the hit lands, because both fighters have
  // moved on or lost more health by the time the fight is examined.
  float time;
  Monster* victim;
  float damage;
  float distance;  // between the two fighters when it landed
};

TEST_F(MonsterBehaviourTest, TwoMonstersFightUntilOneDies) {
  // The two start 3 units apart, well beyond the attack range, so they have to walk before the
  // first blow can land.
  Monster* ally = Spawn(0, 3, MonsterState::Battle, {-1.5f, 0, 0});
  Monster* wild = Spawn(2, 2, MonsterState::Battle, {1.5f, 0, 0});
  // Applies the bonus for wild monsters before the fight. The checks at the end work out the
  // expected values from the plain stats.
  wild->IncressStatWildMonster();
  zone->Place(ally, true);
  zone->Place(wild, false);

  std::vector<Hit> hits;
  std::vector<Monster*> deaths;
  float otherPvAtDeath = -1;
  for (Monster* m : {ally, wild}) {
    Monster* other = m == ally ? wild : ally;
    // The previous health has to outlive this loop, since the listener runs during the fight. Each
    // event arrives after the health was lowered, so the damage is the old value minus the new
    // one: from 20 down to 14 records 6.
    auto last = std::make_shared<float>(m->pv());
    m->onMonsterDamaged.AddListener([&hits, m, other, last](Monster*) {
      hits.push_back({Time::time(), m, *last - m->pv(),
                      Vector3::Distance(m->transform()->position(), other->transform()->position())});
      *last = m->pv();
    });
    // Saves the survivor's health at the instant of death. A later comparison with it shows
    // whether any blow landed after the fight was over.
    m->onMonsterDead.AddListener([&deaths, &otherPvAtDeath, other](Monster* d) {
      deaths.push_back(d);
      otherPvAtDeath = other->pv();
    });
  }

  // Waiting fighters do nothing and ask for nobody.
  const Vector3 allyStart = ally->transform()->position();
  // Spawned fighters start out waiting. In this second they must neither move nor question the
  // zone, which is what lets a real fight begin on a signal.
  StepSeconds(1);
  EXPECT_EQ(zone->asks, 0);
  EXPECT_LT(Vector3::Distance(ally->transform()->position(), allyStart), 1e-4f);

  const int impactsBefore = Impacts();
  ally->isWaiting = wild->isWaiting = false;
  // The first frame out of waiting just picks the targets. Walking and attacking follow in the
  // frames after it.
  Step(1);
  EXPECT_EQ(ally->target(), wild);
  EXPECT_EQ(wild->target(), ally);

  // Walk up to each other, then trade blows until one falls.
  float inRangeAt = -1;
  bool walked = false;
  // Capped at 3600 frames, one minute of game time, so a fight that never ends fails the next
  // check instead of hanging the run.
  for (int frame = 0; frame < 60 * 60 && deaths.empty(); ++frame) {
    Step(1);
    walked = walked || ally->anim()->GetBool("walk");
    const float d = Vector3::Distance(ally->transform()->position(), wild->transform()->position());
    // Notes only the first moment in range. The expected time of the first blows is measured from
    // here.
    if (inRangeAt < 0 && d < BaseMonster::ATTACK_RANGE) inRangeAt = Time::time();
  }
  ASSERT_EQ(deaths.size(), 1u) << "the fight ends with one death";
  ASSERT_GT(inRangeAt, 0);
  EXPECT_TRUE(walked) << "the walk animation plays on the way";
  Monster* loser = deaths[0];
  Monster* winner = loser == ally ? wild : ally;
  EXPECT_LE(loser->pv(), 0);
  EXPECT_GT(winner->pv(), 0);

  // Both attack as soon as they are in range (the timer starts full), and the
  // blow lands on the attack clip's hit frame.
  for (Monster* victim : {ally, wild}) {
    Monster* attacker = victim == ally ? wild : ally;
    std::vector<Hit> taken;
    for (auto& h : hits)
      if (h.victim == victim) taken.push_back(h);
    // Two hits are the least that gives a gap to measure. Both fighters must therefore last long
    // enough to be struck twice.
    ASSERT_GE(taken.size(), 2u) << victim->name();
    // Compares with the moment in range plus the clip's hit time. Three frames are allowed,
    // because the range check, the start of the swing and the hit each fall on a whole frame.
    EXPECT_NEAR(taken[0].time - inRangeAt, content::kAttackHitTime, 3 * kDt);
    for (std::size_t i = 0; i < taken.size(); ++i) {
      EXPECT_FLOAT_EQ(taken[i].damage, attacker->damage()) << "hit " << i;
      EXPECT_LT(taken[i].distance, BaseMonster::ATTACK_RANGE) << "hit " << i;
      if (i > 0) {
        // A gap may not be shorter than the attack rate, apart from half a frame for rounding. It
        // can be up to three frames longer, since the timer is compared once per frame.
        const float gap = taken[i].time - taken[i - 1].time;
        EXPECT_GE(gap, attacker->attackRate() - kDt / 2) << "hit " << i;
        EXPECT_LE(gap, attacker->attackRate() + 3 * kDt) << "hit " << i;
      }
    }
  }
  // The wild bonus: 10 % quicker and 35 % harder than its level alone gives.
  const MonsterStat* ws = wild->stat();
  // With a base rate of 2 s the wild monster attacks every 1.8 s. With a base damage of 4 it deals
  // 4 * 2.0 * 1.35 = 10.8. The 2.0 is the growth at level 2; the relay test below uses 2.5 for
  // level 3.
  EXPECT_FLOAT_EQ(wild->attackRate(), ws->attackRate - ws->attackRate * 0.1f);
  EXPECT_FLOAT_EQ(wild->damage(), ws->damage * 2.0f * 1.35f);
  EXPECT_FLOAT_EQ(wild->maxPv(), ws->pv * 5.0f * 2.0f);

  // Every hit buzzes, but one buzz covers hits closer than 0.03 s (the two
  // first blows land together); each hit leaves an effect above the one hit.
  int buzzes = 0;
  // Repeats the limiter's rule on the recorded hits. A hit one frame (0.017 s) after a buzz is
  // covered by it, one two frames (0.033 s) later buzzes again. Covered hits do not move lastBuzz,
  // so a quick series cannot silence itself for good.
  float lastBuzz = -1;
  for (auto& h : hits)
    if (lastBuzz < 0 || h.time - lastBuzz >= 0.03f - 1e-4f) {
      ++buzzes;
      lastBuzz = h.time;
    }
  EXPECT_EQ(Impacts() - impactsBefore, buzzes);
  // One matching effect is enough. Others of the same name may lie above the winner or at a spot
  // the loser has since left.
  bool fxAboveLoser = false;
  for (GameObject* fx : Roots(world(), "FxHit"))
    fxAboveLoser =
        fxAboveLoser || (Horizontal(fx->transform()->position(), loser->transform()->position()) < 1e-3f &&
                         std::abs(fx->transform()->position().y - loser->transform()->position().y - 1.0f) < 1e-3f);
  EXPECT_TRUE(fxAboveLoser);
  std::vector<GameObject*> deathFx = Roots(world(), "FxDeath");
  // Exactly one, matching the single death. A second would mean the death was handled twice.
  ASSERT_EQ(deathFx.size(), 1u);
  GameObject* death = deathFx[0];
  EXPECT_LT(Horizontal(death->transform()->position(), loser->transform()->position()), 1e-3f);
  EXPECT_NEAR(death->transform()->position().y, loser->transform()->position().y + 0.1f, 1e-3f);
  EXPECT_LT(Vector3::Distance(death->transform()->up(), Vector3::forward()), 1e-4f);
  // The cry is looked up by species id and must be played lower than normal, between 0.5 and 0.7.
  // Punches vary around the normal pitch instead.
  AudioSource* cry = Played("Monster" + std::to_string(loser->id()));
  ASSERT_TRUE(cry) << "the beaten monster cries out";
  EXPECT_GE(cry->pitch, 0.5f);
  EXPECT_LE(cry->pitch, 0.7f);
  // Which of the three punch sounds plays is not fixed, so each is looked up and at least one must
  // have been used. Every one that was used must lie within the pitch range.
  int punches = 0;
  for (int n = 1; n <= 3; ++n)
    if (AudioSource* p = Played("Punch" + std::to_string(n))) {
      ++punches;
      EXPECT_GE(p->pitch, 0.8f);
      EXPECT_LE(p->pitch, 1.2f);
    }
  EXPECT_GE(punches, 1);

  // The winner has nobody left: it waits, and the beaten one shrinks away
  // without landing the swing it may have started.
  StepSeconds(content::kAttackClipLength);
  EXPECT_TRUE(winner->isWaiting);
  EXPECT_EQ(winner->target(), nullptr);
  StepSeconds(3);
  EXPECT_FALSE(loser->gameObject()->activeSelf());
  EXPECT_LT(loser->transform()->localScale().x, 0.01f);
  // The value saved at the moment of death still holds, so neither the loser's unfinished swing
  // nor anything else cost the winner health.
  EXPECT_EQ(winner->pv(), otherPvAtDeath) << "no blow after the fight";
  EXPECT_EQ(deaths.size(), 1u);
}

struct RangeCase {
  // The gap between two fighters on the x axis, and whether an attack is expected at that gap.
  float distance;
  bool attacks;
};

// "At0_99" for 0.99 units.
std::string Name(const RangeCase& c) {
  // The text form has six decimals, so 0.99 starts as "0.990000". Cutting the zeros gives "0.99"
  // and the dot becomes an underscore. 1.0 ends as "1." and also loses its dot.
  std::string n = std::to_string(c.distance);
  n.erase(n.find_last_not_of('0') + 1);
  if (n.back() == '.') n.pop_back();
  for (char& ch : n)
    if (ch == '.') ch = '_';
  return "At" + n;
}
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.distance << " units"; }

class AttackRange : public MonsterBehaviourTest, public ::testing::WithParamInterface<RangeCase> {};

// Calls the battle update by hand instead of stepping frames, so nobody moves and the distance
// stays exactly what the row says. The first call takes the target and the second acts on it.
TEST_P(AttackRange, AttacksOnlyBelowOneUnit) {
  Monster* a = Spawn(0, 1, MonsterState::Battle);
  Monster* b = Spawn(2, 1, MonsterState::Battle, {GetParam().distance, 0, 0});
  zone->Place(a, true);
  zone->Place(b, false);
  a->isWaiting = false;
  a->UpdateBattleState();  // takes its target
  ASSERT_EQ(a->target(), b);
  a->UpdateBattleState();  // acts on it
  EXPECT_EQ(a->anim()->GetBool("attack"), GetParam().attacks);
  EXPECT_EQ(a->nav()->isStopped, GetParam().attacks);
  if (GetParam().attacks) {
    // The timer starts at the full attack rate, so the first attack is due at once and sets it to
    // 0. Out of range it stays full, ready for the moment the target is reached.
    EXPECT_EQ(a->attackTimer(), 0) << "the first attack comes at once";
    // The target was placed along positive x, so facing it means looking to the world's right.
    EXPECT_LT(Vector3::Distance(a->transform()->forward(), Vector3::right()), 1e-4f) << "faces its target";
  } else {
    EXPECT_EQ(a->attackTimer(), a->attackRate());
    EXPECT_LT(Horizontal(a->nav()->destination(), b->transform()->position()), 1e-4f);
  }
}

// The limit itself is outside: 0.99 attacks, while exactly 1.0 still walks.
INSTANTIATE_TEST_SUITE_P(Distances, AttackRange,
                         ::testing::Values(RangeCase{0.5f, true}, RangeCase{0.99f, true}, RangeCase{1.0f, false},
                                           RangeCase{2.5f, false}),
                         [](const auto& info) { return Name(info.param); });

TEST_F(MonsterBehaviourTest, AttackTimerRunsOnlyInRangeOfALivingTarget) {
  Monster* a = Spawn(0, 1, MonsterState::Battle);
  Monster* b = Spawn(2, 1, MonsterState::Battle, {0.5f, 0, 0});
  zone->Place(a, true);
  zone->Place(b, false);
  a->isWaiting = false;
  // One frame to take the target and one for the first attack, which resets the timer. The half
  // second after that is then what the timer should show.
  Step(1);  // target
  Step(1);  // first attack
  ASSERT_EQ(a->attackTimer(), 0);
  StepSeconds(0.5f);
  EXPECT_NEAR(a->attackTimer(), 0.5f, 2 * kDt);
  // Far more damage than a level 1 monster has health. No frame passes before Attack is called
  // directly, so the dead target is still the current one and the timer must not move.
  b->TakeDommage(1000);  // dead: the timer holds
  const float held = a->attackTimer();
  a->Attack();
  EXPECT_EQ(a->attackTimer(), held);
}

// The zone has no enemy to offer and returns nullptr. The monster goes back to waiting, so one
// question is all that the following 60 frames may leave in the count.
TEST_F(MonsterBehaviourTest, NoTargetMeansWaitingAndNoMoreQuestions) {
  Monster* a = Spawn(0, 1, MonsterState::Battle);
  zone->Place(a, true);
  a->isWaiting = false;
  Step(1);
  EXPECT_TRUE(a->isWaiting);
  EXPECT_EQ(a->target(), nullptr);
  StepSeconds(1);
  EXPECT_EQ(zone->asks, 1) << "a waiting monster stops asking";
}

TEST_F(MonsterBehaviourTest, HiddenTargetIsDroppedAndAskedForAgain) {
  Monster* a = Spawn(0, 1, MonsterState::Battle);
  Monster* b = Spawn(2, 1, MonsterState::Battle, {3, 0, 0});
  zone->Place(a, true);
  zone->Place(b, false);
  // Hidden before the other starts looking. The zone checks health but not visibility, so turning
  // the target down is left to the monster.
  b->gameObject()->SetActive(false);
  a->isWaiting = false;
  Step(5);
  EXPECT_EQ(zone->asks, 5) << "the zone offers the hidden monster; it is turned down every frame";
  EXPECT_FALSE(a->isWaiting);
  EXPECT_EQ(a->nav()->isStopped, true) << "it never walks to a hidden target";
  b->gameObject()->SetActive(true);
  Step(2);
  // The target from the fifth answer is still held when it becomes visible. It now passes the
  // check, so no sixth question is asked.
  EXPECT_EQ(zone->asks, 5) << "a target in view is kept";
  EXPECT_FALSE(a->nav()->isStopped) << "and walked to";
}

struct RelayCase {
  // Whether the attacker is super evolved, and the factor this puts on its damage.
  bool superEvolve;
  float factor;
};

std::string Name(const RelayCase& c) { return c.superEvolve ? "SuperEvolved" : "Plain"; }
void PrintTo(const RelayCase& c, std::ostream* os) { *os << Name(c); }

class HitRelay : public MonsterBehaviourTest, public ::testing::WithParamInterface<RelayCase> {};

// Sends the message the animation would send at its hit frame, so the damage is checked without
// playing the clip. With a base damage of 4 at level 3, a plain attacker deals 4 * 2.5 = 10 and a
// super evolved one 15.
TEST_P(HitRelay, HitFrameOnTheModelLandsTheEffectiveDamage) {
  Monster* a = Spawn(4, 3, MonsterState::Battle);
  Monster* b = Spawn(6, 3, MonsterState::Battle, {0.5f, 0, 0});
  a->SetIsSuperEvolve(GetParam().superEvolve);
  zone->Place(a, true);
  zone->Place(b, false);
  EventAnimMonster* relay = a->visuel()->GetComponent<EventAnimMonster>();
  ASSERT_TRUE(relay) << "the relay sits beside the model's animator";
  ASSERT_TRUE(a->visuel()->GetComponent<Animator>());
  EXPECT_EQ(relay->monster(), a);

  const float before = b->pv();
  // The message must find a receiver even now, so a true result proves that the relay is
  // connected. Without a target it leaves everybody's health alone.
  EXPECT_TRUE(a->visuel()->SendMessage("HitTarget")) << "no target yet: only the punch sound";
  EXPECT_EQ(b->pv(), before);
  a->isWaiting = false;
  // This call just takes the target. The hit below comes from the message and not from the battle
  // loop.
  a->UpdateBattleState();
  a->visuel()->SendMessage("HitTarget");
  EXPECT_FLOAT_EQ(before - b->pv(), a->stat()->damage * 2.5f * GetParam().factor);
}

TEST_F(MonsterBehaviourTest, BeatenMonsterLandsNoBlowButHitsOnADeadTarget) {
  Monster* a = Spawn(4, 3, MonsterState::Battle);
  Monster* b = Spawn(6, 3, MonsterState::Battle, {0.5f, 0, 0});
  zone->Place(a, true);
  zone->Place(b, false);
  a->isWaiting = b->isWaiting = false;
  // Both take their targets while alive. Afterwards no frame runs, so those targets are still set
  // when the two late hits arrive.
  a->UpdateBattleState();
  b->UpdateBattleState();
  ASSERT_EQ(a->target(), b);
  ASSERT_EQ(b->target(), a);
  b->TakeDommage(b->pv());  // beaten with its swing under way
  // Read after the beating, when b is at zero. The final check expects it below zero, so health is
  // not held at 0 when a further blow lands.
  const float aPv = a->pv(), bPv = b->pv();
  b->visuel()->SendMessage("HitTarget");
  EXPECT_EQ(a->pv(), aPv);
  a->visuel()->SendMessage("HitTarget");
  EXPECT_FLOAT_EQ(b->pv(), bPv - a->damage()) << "a swing at a beaten target still lands";
}

INSTANTIATE_TEST_SUITE_P(SuperEvolve, HitRelay, ::testing::Values(RelayCase{false, 1.0f}, RelayCase{true, 1.5f}),
                         [](const auto& info) { return Name(info.param); });

// The monster is not placed in the zone, so nothing reacts to its death and the events can be
// counted alone. Health goes to 0.5, then 0, then -1: three damage events, two of them deaths.
// Listeners must cope with being told more than once.
TEST_F(MonsterBehaviourTest, EveryHitAtOrBelowZeroReportsDeathAgain) {
  Monster* m = Spawn(0, 1, MonsterState::Battle);
  int deaths = 0, damaged = 0;
  m->onMonsterDead.AddListener([&](Monster* d) {
    EXPECT_EQ(d, m);
    ++deaths;
  });
  m->onMonsterDamaged.AddListener([&](Monster*) { ++damaged; });
  m->TakeDommage(m->pv() - 0.5f);
  EXPECT_EQ(deaths, 0);
  m->TakeDommage(0.5f);
  EXPECT_EQ(deaths, 1) << "exactly 0 is dead";
  m->TakeDommage(1);
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(damaged, 3);
  EXPECT_TRUE(m->gameObject()->activeSelf()) << "the zone decides what happens to the body";
}

// --- Death shrinks ---------------------------------------------------------------

struct DeathCase {
  // Whether the object is destroyed or just switched off at the end, and whether a callback is
  // passed along.
  bool destroy;
  bool withAction;
};

std::string Name(const DeathCase& c) {
  return std::string(c.destroy ? "DeadMonsterWithDestroy" : "DeadMonster") + (c.withAction ? "WithAction" : "");
}
void PrintTo(const DeathCase& c, std::ostream* os) { *os << Name(c); }

class DeathShrink : public MonsterBehaviourTest, public ::testing::WithParamInterface<DeathCase> {};

// All four variants share the same shrink and differ in how they end. The checks sit 0.05 s before
// and 0.05 s after the end of DEAD_TIME, so an early or late finish is caught.
TEST_P(DeathShrink, ShrinksForHalfASecondThenLeaves) {
  const DeathCase& c = GetParam();
  Monster* m = Spawn(0, 1, MonsterState::none);
  // A Ref, because in the destroying variants the object is gone by the final check.
  Ref<GameObject> go(m->gameObject());
  std::vector<std::string> order;
  std::function<void()> action;
  // Records the object's condition at the moment of the call. The action must run before the
  // object is switched off or destroyed, so that it can still use it.
  if (c.withAction) action = [&] { order.push_back(go && go->activeSelf() ? "action on live object" : "action late"); };
  if (c.destroy)
    c.withAction ? m->DeadMonsterWithDestroy(action) : m->DeadMonsterWithDestroy();
  else
    c.withAction ? m->DeadMonster(action) : m->DeadMonster();

  StepSeconds(ABattleZone::DEAD_TIME - 0.05f);
  ASSERT_TRUE(go);
  EXPECT_TRUE(go->activeSelf());
  // Shortly before the end the scale is small but has not reached its final 0.001, which shows a
  // gradual shrink and not a jump.
  EXPECT_GT(go->transform()->localScale().x, 0.001f);
  EXPECT_LT(go->transform()->localScale().x, 0.5f);
  EXPECT_TRUE(order.empty());
  StepSeconds(0.1f);
  EXPECT_EQ(order, c.withAction ? std::vector<std::string>{"action on live object"} : std::vector<std::string>{});
  if (c.destroy) {
    EXPECT_FALSE(go);
  } else {
    ASSERT_TRUE(go);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_NEAR(go->transform()->localScale().x, 0.001f, 1e-6f) << "the scale is not restored";
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, DeathShrink,
                         ::testing::Values(DeathCase{false, false}, DeathCase{false, true}, DeathCase{true, false},
                                           DeathCase{true, true}),
                         [](const auto& info) { return Name(info.param); });

// --- Mesh, teleports, AI switch ------------------------------------------------------

TEST_F(MonsterBehaviourTest, OffTheMeshTheAiIsOffAndTheAgentIsPutBack) {
  Monster* m = Spawn(0, 1, MonsterState::Wild);
  Step(2);
  ASSERT_TRUE(m->wildMonsterAI());
  ASSERT_TRUE(m->nav()->isOnNavMesh());
  EXPECT_TRUE(m->wildMonsterAI()->enabled());

  // The floor ends 20 units from the centre, so 60 is far outside and the agent has no mesh near
  // enough to stand on.
  m->transform()->SetPosition(kArena + Vector3{0, 0, 60});  // far past the edge
  Step(1);  // the agent finds out in the navigation step, after the monster's own
  for (int i = 0; i < 3; ++i) {
    Step(1);
    EXPECT_FALSE(m->nav()->isOnNavMesh());
    EXPECT_FALSE(m->wildMonsterAI()->enabled()) << "frame " << i;
  }
  // Back over the floor, the agent recovers at the end of the next frame. The AI is checked one
  // frame later, since the monster has to see the agent on the mesh before it switches the AI on
  // again.
  m->transform()->SetPosition(kArena + Vector3{3, 0, 3});
  Step(1);
  EXPECT_TRUE(m->nav()->isOnNavMesh()) << "re-placed after the frame";
  EXPECT_TRUE(m->nav()->enabled());
  Step(1);
  EXPECT_TRUE(m->wildMonsterAI()->enabled());
}

struct AiSwitchCase {
  MonsterState state;
  bool aiOn;
};

std::string Name(const AiSwitchCase& c) { return ToString(c.state); }
void PrintTo(const AiSwitchCase& c, std::ostream* os) { *os << Name(c); }

class AiSwitch : public MonsterBehaviourTest, public ::testing::WithParamInterface<AiSwitchCase> {};

// Begins as Wild with the AI running. For Battle, Capture and none the frame after the change must
// therefore actively switch it off.
TEST_P(AiSwitch, AiSteersOnlyFollowersAndWildMonsters) {
  Monster* m = Spawn(0, 1, MonsterState::Wild);
  Step(2);
  m->ChangeStateMonster(GetParam().state);
  Step(1);
  EXPECT_EQ(m->wildMonsterAI()->enabled(), GetParam().aiOn);
}

INSTANTIATE_TEST_SUITE_P(States, AiSwitch,
                         ::testing::Values(AiSwitchCase{MonsterState::Follow, true},
                                           AiSwitchCase{MonsterState::Wild, true},
                                           AiSwitchCase{MonsterState::Battle, false},
                                           AiSwitchCase{MonsterState::Capture, false},
                                           AiSwitchCase{MonsterState::none, false}),
                         [](const auto& info) { return Name(info.param); });

TEST_F(MonsterBehaviourTest, TeleportsLandOnTheMeshAndRespawnGoesToTheFollowPoint) {
  Monster* m = Spawn(0, 1, MonsterState::Wild);
  Step(1);
  // No frame is stepped before the checks, so the teleport itself must put the agent on the mesh
  // and not leave that to the next navigation step.
  m->TpMonster(kArena + Vector3{-7, 0, 4});
  EXPECT_TRUE(m->nav()->isOnNavMesh());
  EXPECT_LT(Vector3::Distance(m->transform()->position(), kArena + Vector3{-7, 0, 4}), 1e-4f);

  Character* avatar = NVBehaviour::PLAYER->character.get();
  // The avatar is moved into the arena first. The follow point is worked out from its position and
  // would otherwise lie on ground that this test has no floor for.
  avatar->TpCharacter(kArena + Vector3{5, 0, -5});
  m->RespawnMonster();
  EXPECT_LT(Horizontal(m->transform()->position(), avatar->GetFollowPos(m)), 1e-4f);
  EXPECT_TRUE(m->nav()->enabled());
}

TEST_F(MonsterBehaviourTest, ResetBattleMonsterHealsForgetsAndWaits) {
  Monster* a = Spawn(0, 2, MonsterState::Battle);
  Monster* b = Spawn(2, 2, MonsterState::Battle, {0.5f, 0, 0});
  zone->Place(a, true);
  zone->Place(b, false);
  a->isWaiting = false;
  // One frame takes the target and the next makes the first attack, which moves the timer off its
  // full value. Together with the 3 damage, every field the reset restores has changed beforehand.
  Step(2);
  ASSERT_EQ(a->target(), b);
  a->TakeDommage(3);
  a->ResetBattleMonster();
  EXPECT_EQ(a->target(), nullptr);
  EXPECT_TRUE(a->isWaiting);
  EXPECT_EQ(a->pv(), a->maxPv());
  EXPECT_EQ(a->attackTimer(), a->attackRate());
}

// --- Abilities ---------------------------------------------------------------------

class CountingAbility : public MonsterAbility {
 public:
  // Remembers who used the ability, so a test can check both the number of uses and the user
  // passed in.
  std::vector<Monster*> users;
  void UseAbility(Monster* user) override { users.push_back(user); }
};

TEST_F(MonsterBehaviourTest, AbilityCooldownBlocksReuseAndAnnouncesReadinessOnce) {
  Monster* m = Spawn(0, 1, MonsterState::none);
  auto* controller = m->gameObject()->AddComponent<MonsterAbilityController>();
  // The test keeps its own share of the ability and can go on reading its list of users after
  // handing it to the controller.
  auto ability = std::make_shared<CountingAbility>();
  ability->cooldownTime = 0.5f;
  controller->monsterAbility = ability;
  int ready = 0;
  controller->onAbilityReady.AddListener([&] { ++ready; });

  // Two uses in the same frame: the first starts the cooldown and the second must be refused
  // without reaching the ability.
  controller->UseAbility();
  controller->UseAbility();
  EXPECT_EQ(ability->users, std::vector<Monster*>{m}) << "the second use falls in the cooldown";
  // Stops at 0.4 s, before the cooldown of 0.5 s is over. The next wait brings it to 0.6 s, when
  // the event must have come once, and a further second must not repeat it.
  StepSeconds(0.4f);
  EXPECT_EQ(ready, 0);
  StepSeconds(0.2f);
  EXPECT_EQ(ready, 1);
  StepSeconds(1);
  EXPECT_EQ(ready, 1);
  controller->UseAbility();
  EXPECT_EQ(ability->users.size(), 2u);
}

TEST_F(MonsterBehaviourTest, TargetedAbilityAimsAtTheUsersTarget) {
  Monster* a = Spawn(0, 1, MonsterState::Battle);
  Monster* b = Spawn(2, 1, MonsterState::Battle, {0.5f, 0, 0});
  zone->Place(a, true);
  zone->Place(b, false);
  TargetedAbility ability;
  // Asked before the user has chosen anybody, so there must be no target. The ability does not
  // look for one itself; it uses what the battle loop picks below.
  EXPECT_EQ(ability.AcquireTarget(a), nullptr);
  a->isWaiting = false;
  a->UpdateBattleState();
  EXPECT_EQ(ability.AcquireTarget(a), b);
}

}  // namespace
