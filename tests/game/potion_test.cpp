// Potions in a real wild fight: arming from the battle menu, aiming by drags
// on the screen, the arc, and the burst that heals or boosts team monsters
// only, once each; cancelling, and the big potion that widens every later burst.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/battle_zones.h"
#include "content/species.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/ui.h"
#include "game/battle/battle_system.h"
#include "game/battle/combat_character.h"
#include "game/battle/menu_battle.h"
#include "game/battle/potion.h"
#include "game/battle/potion_prediction.h"
#include "game/battle/wild_battle_zone.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;
using State = BaseMonster::MonsterState;

namespace {

constexpr Vector3 kField{0, 0, -22};
constexpr float kDt = 1.0f / 60.0f;
constexpr int kFinger = 3;

class PotionTest : public cf::testing::GameFixture {
 protected:
  // A three-monster team in a wild fight, its buttons in view, every fighter
  // held still on its marker so the aim decides who is reached.
  void StartFight() {
    store->SetString("MONSTERS1",
                     DumpJson(Json(std::vector<DataMonster>{DataMonster(0, 8), DataMonster(2, 8), DataMonster(4, 8)})));
    Boot();
    Game* g = NVBehaviour::GAME.get();
    ASSERT_TRUE(g->menuGame->menuBattle) << "the main scene builds the battle menu";
    StepSeconds(3);
    g->SetState(Game::States::Playing);
    Step(2);
    avatar()->RespawnCharacter(kField);
    Step(2);
    ASSERT_FALSE(FindObjectsOfType<WildBattleZone>(true).empty()) << "the map's own zone";
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    enemy =
        InstantiateAs<Monster>(*body, avatar()->transform()->position() + Vector3(0, 0, 0.5f), Quaternion::identity());
    enemy->InitMonster(7, 2, State::Wild);
    for (int i = 0; i < 10 && BattleSystem::Instance()->state == BattleSystem::State::None; ++i) Step();
    ASSERT_EQ(BattleSystem::Instance()->state, BattleSystem::State::WildBattle);
    StepSeconds(2.2f);
    WildBattleZone* zone = dynamic_cast<WildBattleZone*>(BattleSystem::Instance()->battleZone.get());
    ASSERT_TRUE(zone);
    for (int i = 0; i < 3; ++i) Hold(team()[i].get(), zone->_allySpawn->transform()->GetChild(i)->position());
    Hold(enemy, zone->_enemySpawn->transform()->GetChild(1)->position());
    StepSeconds(1.0f);
    thrower = avatar()->GetComponent<CombatCharacter>();
    ASSERT_TRUE(thrower);
    ASSERT_TRUE(ui::CanTap(world(), menu()->bHeal->gameObject())) << "the buttons are in view";
  }

  // Stops a fighter where it stood at the start: no target, no walking.
  void Hold(Monster* m, Vector3 at) {
    m->isWaiting = true;
    if (NavMeshAgent* nav = m->nav()) {
      nav->isStopped = true;
      nav->velocity = Vector3::zero();
    }
    m->transform()->SetPosition(at);
  }

  Character* avatar() { return NVBehaviour::PLAYER->character.get(); }
  std::vector<Ref<Monster>>& team() { return avatar()->allyMonster(); }
  MenuBattle* menu() { return NVBehaviour::GAME->menuGame->menuBattle.get(); }
  Vector3 AvatarPos() { return avatar()->transform()->position(); }

  // A finger in the middle of the screen, away from the buttons.
  Vector2 Centre() { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }
  void Down(Vector2 p) {
    session->InjectTouch(kFinger, TouchPhase::Began, p);
    Step();
  }
  void MoveTo(Vector2 p) {
    session->InjectTouch(kFinger, TouchPhase::Moved, p);
    Step();
  }
  void Up(Vector2 p) {
    session->InjectTouch(kFinger, TouchPhase::Ended, p);
    Step();
  }
  void Release() {
    Down(Centre());
    Up(Centre());
  }
  // Taps a battle menu button; true once a potion is armed.
  bool Press(Button* b) {
    if (!ui::TapObject(world(), b->gameObject())) return false;
    for (int i = 0; i < 5 && !thrower->isReadyToLaunch(); ++i) Step();
    return thrower->isReadyToLaunch();
  }
  // Steps until the armed potion is gone (burst over), at most 2 s.
  void WaitForBurstEnd(Ref<GameObject> potion) {
    for (int i = 0; i < 120 && potion; ++i) Step();
  }

  Monster* enemy = nullptr;
  CombatCharacter* thrower = nullptr;
};

TEST_F(PotionTest, ReleasedAtOnceItFliesTwoUnitsAheadAndHealsOnlyTheTeamMonsterItReaches) {
  StartFight();
  Monster* middle = team()[1].get();
  // Two units ahead of the avatar's marker is next to the middle team marker.
  const Vector3 aim = AvatarPos() + Vector3(0, 0, 2);
  ASSERT_LT(Vector3::Distance(middle->transform()->position(), aim), 0.5f);
  enemy->transform()->SetPosition(aim + Vector3(0.3f, 0, 0));
  middle->TakeDommage(middle->maxPv() * 0.25f);
  std::vector<float> pv;
  for (auto& m : team()) pv.push_back(m->pv());
  const float enemyPv = enemy->pv();

  ASSERT_TRUE(Press(menu()->bHeal.get()));
  ASSERT_TRUE(thrower->isReadyToLaunch());
  EXPECT_TRUE(menu()->potionPending()) << "the buttons slide out";
  Ref<GameObject> potion = thrower->currentPotion;
  ASSERT_TRUE(potion);
  EXPECT_EQ(potion->transform()->parent(), nullptr) << "at the scene root";
  EXPECT_NEAR(potion->transform()->localScale().x, 0.01f, 1e-6f);
  EXPECT_LT(Vector3::Distance(potion->transform()->position(), AvatarPos()), 1e-3f);
  EXPECT_EQ(potion->GetComponent<Potion>()->color(), Color(1, 0, 0, 1)) << "heal is red";
  GameObject* marker = thrower->_predictionView.get();
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_LT(Vector3::Distance(marker->transform()->position(), aim + Vector3(0, 0.5f, 0)), 1e-3f)
      << "0.5 above the aim";
  LineRenderer* line = thrower->line();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->enabled());
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_LT(Vector3::Distance(line->GetPosition(0), AvatarPos()), 1e-3f);
  EXPECT_LT(Vector3::Distance(line->GetPosition(1), aim - Vector3(0, 0, 0.6f)), 1e-3f) << "0.6 short of the aim";

  Release();
  EXPECT_FALSE(thrower->isReadyToLaunch());
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_FALSE(line->enabled());
  EXPECT_NEAR(potion->transform()->localScale().x, 0.5f, 1e-6f);
  // Half way the arc is at its top: a quarter of the 2-unit rise above each end, twice.
  StepSeconds(0.5f - 2 * kDt);
  EXPECT_NEAR(potion->transform()->position().y - AvatarPos().y, 1.0f, 0.05f);
  Potion* p = potion->GetComponent<Potion>();
  for (int i = 0; i < 60 && !p->exploded(); ++i) Step();
  ASSERT_TRUE(p->exploded());
  EXPECT_LT(Vector3::Distance(potion->transform()->position(), aim), 1e-3f) << "it lands on the aim";
  EXPECT_FALSE(potion->transform()->GetChild(0)->gameObject()->activeSelf()) << "the bottle is gone";
  EXPECT_TRUE(p->sphere()->enabled());
  EXPECT_TRUE(menu()->potionPending());

  WaitForBurstEnd(potion);
  EXPECT_FALSE(potion);
  EXPECT_FLOAT_EQ(middle->pv(), pv[1] + middle->maxPv() * 0.3f);
  EXPECT_GT(middle->pv(), middle->maxPv()) << "no cap at the maximum";
  EXPECT_EQ(team()[0]->pv(), pv[0]) << "out of reach";
  EXPECT_EQ(team()[2]->pv(), pv[2]) << "out of reach";
  EXPECT_EQ(enemy->pv(), enemyPv) << "enemies are never healed";
  EXPECT_FALSE(menu()->potionPending()) << "the buttons come back when the burst ends";
}

// A heal landing on a team monster that fell just before (still shrinking
// away) must not give it hit points back: the fight would count it alive,
// never declare the loss, and hang with nobody left to fight.
TEST_F(PotionTest, AHealLandingOnAFallenTeamMonsterDoesNotRaiseIt) {
  StartFight();
  Monster* middle = team()[1].get();
  ASSERT_LT(Vector3::Distance(middle->transform()->position(), AvatarPos() + Vector3(0, 0, 2)), 0.5f);
  ASSERT_TRUE(Press(menu()->bHeal.get()));
  Ref<GameObject> potion = thrower->currentPotion;
  Release();
  StepSeconds(0.75f);
  middle->TakeDommage(middle->pv() + 1);
  ASSERT_EQ(middle->currentState(), State::none) << "the zone took the death";
  Potion* p = potion->GetComponent<Potion>();
  for (int i = 0; i < 60 && !p->exploded(); ++i) Step();
  ASSERT_TRUE(p->exploded());
  ASSERT_TRUE(middle->gameObject()->activeInHierarchy()) << "still shrinking when the burst reaches it";
  WaitForBurstEnd(potion);
  EXPECT_LE(middle->pv(), 0) << "the fallen stay fallen";

  // The rest of the team falls: the fight is lost, not left hanging.
  for (int i : {0, 2}) team()[i]->TakeDommage(team()[i]->pv() + 1);
  Step();
  EXPECT_EQ(NVBehaviour::PLAYER->currentGameMode(), GameMode::Loose);
}

TEST_F(PotionTest, DragsMoveTheAimByPixelsTimesFrameTimeInTheGroundPlane) {
  StartFight();
  struct Case {
    Vector2 drag;
    Vector3 move;
  };
  // 100 pixels in one 1/60 s frame: 100 x 0.13 / 60 = 0.2167 units.
  const float u = 100 * 0.13f * kDt;
  for (const Case& c : {Case{{100, 0}, {u, 0, 0}}, Case{{0, 100}, {0, 0, u}}, Case{{-100, -100}, {-u, 0, -u}}}) {
    ASSERT_TRUE(Press(menu()->bBoost.get()));
    const Vector3 start = thrower->posPrediction();
    EXPECT_LT(Vector3::Distance(start, AvatarPos() + Vector3(0, 0, 2)), 1e-3f);
    Down(Centre());
    MoveTo(Centre() + c.drag);
    const Vector3 moved = thrower->posPrediction() - start;
    EXPECT_NEAR(moved.x, c.move.x, 1e-4f) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(moved.y, 0, 1e-6f) << "the aim keeps its height";
    EXPECT_NEAR(moved.z, c.move.z, 1e-4f) << c.drag.x << "," << c.drag.y;
    EXPECT_LT(Vector3::Distance(thrower->_predictionView->transform()->position(),
                                thrower->posPrediction() + Vector3(0, 0.5f, 0)),
              1e-4f);
    const Vector3 aim = thrower->posPrediction();
    Up(Centre() + c.drag);
    Ref<GameObject> potion = thrower->currentPotion;
    Potion* p = potion->GetComponent<Potion>();
    for (int i = 0; i < 90 && !p->exploded(); ++i) Step();
    EXPECT_LT(Vector3::Distance(potion->transform()->position(), aim), 1e-3f) << "it lands where it was aimed";
    // A drag while nothing is armed aims nothing.
    Down(Centre());
    MoveTo(Centre() + Vector2(300, 300));
    Up(Centre() + Vector2(300, 300));
    EXPECT_EQ(thrower->posPrediction(), aim);
    WaitForBurstEnd(potion);
    ASSERT_FALSE(menu()->potionPending());
    StepSeconds(0.8f);  // the buttons slide back in
  }
}

// The same finger travel, as a share of the screen, moves the aim the same
// distance on any screen density and at any frame rate: the frame time must
// not scale it (a slow frame would fling it), nor the pixel count (a 3x
// screen would triple it).
TEST_F(PotionTest, TheAimFollowsTheFingersTravelAtAnyFrameRateAndDensity) {
  StartFight();
  struct Case {
    int w, h;
    float frame;
  };
  // A tenth of the reference width: 124.8 px x 0.13 / 60 per pixel.
  const float expected = 124.8f * 0.13f / 60.0f;
  for (const Case& c : {Case{1248, 2688, kDt}, Case{1248, 2688, 1.0f / 15}, Case{1170, 2532, kDt},
                        Case{640, 1136, 1.0f / 24}, Case{1536, 2048, 1.0f / 144}}) {
    Screen::SetSize(c.w, c.h);
    Step(2);
    ASSERT_TRUE(Press(menu()->bHeal.get())) << c.w << "x" << c.h;
    const Vector3 start = thrower->posPrediction();
    const Vector2 from = Centre();
    session->InjectTouch(kFinger, TouchPhase::Began, from);
    session->Tick(c.frame);
    // Four small moves: the travel adds up the same however it is sliced.
    for (int i = 1; i <= 4; ++i) {
      session->InjectTouch(kFinger, TouchPhase::Moved, from + Vector2(c.w * 0.1f * i / 4, 0));
      session->Tick(c.frame);
    }
    const Vector3 moved = thrower->posPrediction() - start;
    EXPECT_NEAR(moved.x, expected, 2e-3f) << c.w << "x" << c.h << " at " << 1 / c.frame << " Hz";
    EXPECT_NEAR(moved.z, 0, 1e-4f);
    session->InjectTouch(kFinger, TouchPhase::Ended, from + Vector2(c.w * 0.1f, 0));
    Step();
    WaitForBurstEnd(thrower->currentPotion);
    StepSeconds(0.8f);
  }
}

TEST_F(PotionTest, BoostRaisesTheDamageOfTeamMonstersOnlyOncePerBurst) {
  StartFight();
  Monster* middle = team()[1].get();
  const Vector3 aim = AvatarPos() + Vector3(0, 0, 2);
  enemy->transform()->SetPosition(aim + Vector3(-0.3f, 0, 0));
  const float damage = middle->damage();
  const float enemyDamage = enemy->damage();
  const float sideDamage = team()[0]->damage();
  ASSERT_TRUE(Press(menu()->bBoost.get()));
  Ref<GameObject> potion = thrower->currentPotion;
  EXPECT_EQ(potion->GetComponent<Potion>()->color(), Color(0, 1, 0, 1)) << "boost is green";
  Release();
  Potion* p = potion->GetComponent<Potion>();
  for (int i = 0; i < 90 && !p->exploded(); ++i) Step();
  // The monster steps out of the burst and back in: still one boost.
  Step(3);
  const Vector3 back = middle->transform()->position();
  middle->transform()->SetPosition(back + Vector3(5, 0, 0));
  Step();
  middle->transform()->SetPosition(back);
  WaitForBurstEnd(potion);
  EXPECT_FLOAT_EQ(middle->damage(), damage * 1.3f);
  EXPECT_EQ(enemy->damage(), enemyDamage) << "enemies are never boosted";
  EXPECT_EQ(team()[0]->damage(), sideDamage);
}

TEST_F(PotionTest, CancellingRemovesTheArmedPotionButNotOneInFlight) {
  StartFight();
  Monster* middle = team()[1].get();
  ASSERT_TRUE(Press(menu()->bHeal.get()));
  Ref<GameObject> armed = thrower->currentPotion;
  ASSERT_TRUE(armed);
  menu()->Hide();
  EXPECT_FALSE(thrower->isReadyToLaunch());
  EXPECT_FALSE(thrower->_predictionView->activeSelf());
  EXPECT_FALSE(thrower->line()->enabled());
  Step();
  EXPECT_FALSE(armed) << "a cancelled potion does not linger at the scene root";
  Release();
  EXPECT_FALSE(thrower->currentPotion && thrower->currentPotion->GetComponent<Potion>()->exploded());

  // Thrown, then the menu hides: it still lands, bursts and heals.
  menu()->Display();
  StepSeconds(0.8f);
  middle->TakeDommage(middle->maxPv() * 0.5f);
  const float pv = middle->pv();
  ASSERT_TRUE(Press(menu()->bHeal.get()));
  Ref<GameObject> thrown = thrower->currentPotion;
  Release();
  Step(5);
  menu()->Hide();
  Potion* p = thrown->GetComponent<Potion>();
  for (int i = 0; i < 90 && thrown && !p->exploded(); ++i) Step();
  ASSERT_TRUE(thrown);
  EXPECT_TRUE(p->exploded());
  WaitForBurstEnd(thrown);
  EXPECT_FLOAT_EQ(middle->pv(), pv + middle->maxPv() * 0.3f);
}

TEST_F(PotionTest, ABigPotionWidensThisAndEveryLaterBurstButNotTheMarker) {
  StartFight();
  auto reached = [&](TypeEffect effect, bool reward) {
    std::vector<float> before;
    for (auto& m : team()) {
      m->TakeDommage(1);
      before.push_back(m->pv());
    }
    if (reward)
      menu()->OnRewardedAnswer(effect, true);
    else
      EXPECT_TRUE(Press(menu()->bHeal.get()));
    Step();
    Ref<GameObject> potion = thrower->currentPotion;
    Release();
    Potion* p = potion->GetComponent<Potion>();
    for (int i = 0; i < 90 && !p->exploded(); ++i) Step();
    Step(10);
    float radius = p->sphere()->radius;
    WaitForBurstEnd(potion);
    std::vector<bool> healed;
    for (std::size_t i = 0; i < team().size(); ++i) healed.push_back(team()[i]->pv() > before[i]);
    StepSeconds(0.8f);
    return std::make_pair(healed, radius);
  };
  const Vector3 markerScale = thrower->_predictionView->transform()->localScale();
  auto [plain, plainRadius] = reached(TypeEffect::Heal, false);
  EXPECT_EQ(plain, (std::vector<bool>{false, true, false})) << "a normal burst reaches the middle one";
  const Vector3 shown = thrower->_predictionView->transform()->localScale();
  EXPECT_LT(Vector3::Distance(shown, markerScale * Potion::AOE_START), 1e-5f) << "sized when first shown";

  auto [big, bigRadius] = reached(TypeEffect::Heal, true);
  EXPECT_EQ(Potion::AOE_SIZE(), 3.0f);
  EXPECT_EQ(big, (std::vector<bool>{true, true, true})) << "a big burst reaches the whole row";
  EXPECT_NEAR(bigRadius / plainRadius, 3.0f / 1.25f, 1e-3f);
  EXPECT_EQ(thrower->_predictionView->transform()->localScale(), shown) << "the marker keeps its size";

  auto [later, laterRadius] = reached(TypeEffect::Heal, false);
  EXPECT_TRUE(menu()->isBig);
  EXPECT_EQ(later, (std::vector<bool>{true, true, true})) << "every later potion is big";
  EXPECT_NEAR(laterRadius, bigRadius, 1e-4f);
}

TEST_F(PotionTest, TheBurstEffectTakesThePotionsColourAndSize) {
  StartFight();
  ASSERT_TRUE(Press(menu()->bBoost.get()));
  Release();
  Ref<GameObject> potion = thrower->currentPotion;
  Potion* p = potion->GetComponent<Potion>();
  for (int i = 0; i < 90 && !p->exploded(); ++i) Step();
  std::vector<ParticleSystem*> bursts;
  for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>())
    if (ps->gameObject()->name == "PotionBurst") bursts.push_back(ps);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]->main.startColor.color(), Color(0, 1, 0, 1));
  EXPECT_NEAR(bursts[0]->transform()->localScale().x, Potion::AOE_START, 1e-5f);
  EXPECT_LT(Vector3::Distance(bursts[0]->transform()->position(), potion->transform()->position()), 1e-4f);
}

}  // namespace
