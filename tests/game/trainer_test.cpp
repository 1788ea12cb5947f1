// Trainers, champions, badges and gates through the real scenes: the spotting
// and the walk up, the arena's timeline, the win and its rewards, the loss,
// beaten trainers kept by the world save across a restart, champions and the
// badge count, gates that stand until their badge is held, and damaged saves.
#include <gtest/gtest.h>

#include "content/maps/map_kit.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "content/battle_zones.h"
#include "engine/render/camera.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/rect_transform.h"
#include "game/world/main_hud.h"
#include "game/services/nv_rate_popup.h"
#include "engine/ui/ui.h"
#include "game/battle/battle_system.h"
#include "game/battle/enemy_trainer.h"
#include "game/battle/menu_battle.h"
#include "game/battle/trainer_battle_zone.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/framework/keep_on_screen.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/badge_data_manager.h"
#include "game/items/check_badge.h"
#include "game/items/image_badge.h"
#include "game/items/menu_badge.h"
#include "game/monsters/monster.h"
#include "game/monsters/text_xp_effect.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;
namespace maps = cf::content::maps;

namespace {

class TrainerTest : public cf::testing::GameFixture {
 protected:
  NvSceneManager* Loader() { return NVBehaviour::GAME->nvSceneManager.get(); }
  Character* Avatar() { return NVBehaviour::PLAYER->character.get(); }
  BadgeDataManager* Badges() { return NVBehaviour::DATAMANAGER->badgeDataManager.get(); }
  Game* G() { return NVBehaviour::GAME.get(); }
  BattleSystem* Battles() { return BattleSystem::Instance(); }
  GameMode Mode() { return NVBehaviour::PLAYER->currentGameMode(); }

  void WaitLoaded() {
    for (int i = 0; i < 600 && Loader()->loading(); ++i) Step();
    StepSeconds(1.7f);
    if (G()->ratePopup && G()->ratePopup->gameObject()->activeSelf()) G()->ratePopup->Close();
  }
  void LoadMap(const std::string& name) {
    Loader()->LoadScene(name, nullptr);
    WaitLoaded();
    ASSERT_EQ(Loader()->loadedScene()->name(), name);
  }
  // A fresh installation (or a prepared store): home, a starter if asked, play.
  void StartPlaying(bool boot = true) {
    if (boot) Boot();
    Step(2);
    WaitLoaded();
    if (G()->menuHome->menuStart->gameObject()->activeSelf()) {
      ASSERT_TRUE(ui::TapObject(world(), G()->menuHome->menuStart->_listButtons[0]->gameObject()));
      StepSeconds(1.6f);
    }
    ASSERT_TRUE(ui::TapObject(world(), G()->menuHome->bPlay->gameObject()));
    Step(3);
    ASSERT_EQ(G()->state(), Game::States::Playing);
  }
  EnemyTrainer* Trainer(const std::string& id) {
    for (EnemyTrainer* t : FindObjectsOfType<EnemyTrainer>(true))
      if (t->gameObject()->name == "EnemyTrainer" + id) return t;
    return nullptr;
  }
  Monster* Partner() { return Avatar()->allyMonster().at(0).get(); }
  void Strengthen(int levels) {
    Partner()->AddLevel(levels);
    Partner()->ResetStat();
  }
  // Steps until the condition holds (at most `seconds`).
  template <class F>
  bool StepUntil(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Step();
    return done();
  }
  // Holds the joystick towards world direction (x, z) for some seconds.
  void Push(Vector2 dir, float seconds) {
    const Vector2 c{Screen::width() * 0.5f, Screen::height() * 0.4f};
    session->InjectTouch(7, TouchPhase::Began, c);
    Step();
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      session->InjectTouch(7, TouchPhase::Moved, c + dir.normalized() * 150.0f);
      Step();
      if (Loader()->loading()) break;
    }
    session->InjectTouch(7, TouchPhase::Ended, c + dir.normalized() * 150.0f);
    Step();
  }
  TrainerBattleZone* Zone() { return dynamic_cast<TrainerBattleZone*>(Battles()->battleZone.get()); }
  // Taps through the win screen and waits for the arena's fade to clear.
  void CloseWin() {
    ASSERT_TRUE(
        StepUntil([&] { return Mode() == GameMode::Free && Battles()->state == BattleSystem::State::None; }, 5));
    if (G()->menuWin->gameObject()->activeSelf()) ui::TapObject(world(), G()->menuWin->bNext->gameObject());
    StepSeconds(1.5f);
  }
};

TEST_F(TrainerTest, TrainerSpotsWalksUpFightsAndStaysBeatenAfterARestart) {
  StartPlaying();
  EnemyTrainer* tom = Trainer("Meadow1");
  EnemyTrainer* lea = Trainer("Meadow2");
  ASSERT_TRUE(tom && lea);
  ASSERT_EQ(tom->monsters.size(), 2u);
  Strengthen(25);
  const Vector3 post = tom->transform()->position();

  // Into its sight, not touching it.
  Avatar()->TpCharacter(post + Vector3(0, 0, 4));
  Step(3);
  EXPECT_EQ(Mode(), GameMode::Trainer) << "the player's control is frozen";
  EXPECT_EQ(tom->chasing(), Avatar());
  EXPECT_TRUE(tom->fxSpotted->activeSelf());
  ASSERT_TRUE(StepUntil([&] { return Battles()->state == BattleSystem::State::TrainerBattle; }, 6))
      << "the trainer walks up and the touch starts the fight";
  const Vector3 encounter = Avatar()->transform()->position();
  EXPECT_GT(Vector3::Distance(tom->transform()->position(), post), 1.0f) << "it walked";
  EXPECT_EQ(Mode(), GameMode::Battle);
  TrainerBattleZone* zone = Zone();
  ASSERT_TRUE(zone);

  StepSeconds(0.4f);
  EXPECT_EQ(lea->transform()->localScale(), Vector3::zero()) << "bystanders vanish";
  StepSeconds(0.3f);
  EXPECT_EQ(zone->enemyTrainer(), tom) << "the zone learns its trainer when black";
  EXPECT_LT(Vector3::Distance(Avatar()->transform()->position(), zone->tPlayerPos->transform()->position()), 0.3f);
  StepSeconds(2.0f);
  ASSERT_EQ(zone->monsterEnemies().size(), 2u) << "the trainer sent its team out";
  EXPECT_EQ(zone->monsterEnemies()[0]->lvl(), 3);
  EXPECT_EQ(zone->monsterEnemies()[1]->lvl(), 4);
  EXPECT_FALSE(G()->menuGame->menuBattle->gameObject()->activeSelf()) << "no fight before the 3 s";
  StepSeconds(2.2f);
  EXPECT_TRUE(G()->menuGame->menuBattle->gameObject()->activeSelf());
  EXPECT_FALSE(Partner()->isWaiting);

  const int levelBefore = Partner()->lvl();
  const float xpBefore = Partner()->xp();
  ASSERT_TRUE(StepUntil([&] { return tom->looser(); }, 60)) << "a strong partner wins";
  EXPECT_TRUE(G()->menuWin->gameObject()->activeSelf()) << "the win screen shows at once";
  CloseWin();
  const int gained = static_cast<int>(Partner()->xp() - xpBefore) + [&] {
    int spent = 0;
    for (int l = levelBefore; l < Partner()->lvl(); ++l) spent += l;
    return spent;
  }();
  EXPECT_EQ(gained, 7) << "the sum of the trainer's levels";
  EXPECT_LT(Vector3::Distance(Avatar()->transform()->position(), encounter), 0.05f);
  EXPECT_NEAR(Partner()->transform()->position().z, encounter.z - 3, 0.5f);
  EXPECT_EQ(lea->transform()->localScale(), Vector3::one()) << "bystanders are back";
  EXPECT_EQ(tom->transform()->localScale(), Vector3::one());

  // Beaten for good: saved per map, and after a restart it ignores the avatar.
  Loader()->SaveThisScene();
  const DataGame save = NVBehaviour::DATAMANAGER->GetSaveGame();
  ASSERT_FALSE(save.dataScenes.empty());
  EXPECT_EQ(save.dataScenes[0].nameScene, "Map0");
  EXPECT_EQ(save.dataScenes[0].idTrainerDefeated, std::vector<std::string>{"Meadow1"});
  EXPECT_NE(store->GetString("GAMESAVE1", "").find(R"({"nameScene":"Map0","idTrainerDefeated":["Meadow1"]})"),
            std::string::npos);
  Restart();
  StartPlaying(false);
  tom = Trainer("Meadow1");
  ASSERT_TRUE(tom);
  EXPECT_TRUE(tom->looser());
  EXPECT_FALSE(Trainer("Meadow2")->looser());
  Avatar()->TpCharacter(tom->transform()->position() + Vector3(0, 0, 1.0f));
  StepSeconds(1);
  EXPECT_EQ(Mode(), GameMode::Free) << "no second challenge";
  EXPECT_EQ(Battles()->state, BattleSystem::State::None);
}

// A trainer that spots the avatar from the screen's side still shows its whole
// line: the label slides in rather than running off the edge.
TEST_F(TrainerTest, SpottedLineStaysInsideTheScreen) {
  StartPlaying();
  // Seen near the screen's side: its line, centred on it, would run off the edge.
  EnemyTrainer* trainer = Trainer("Meadow1");
  ASSERT_TRUE(trainer);
  Avatar()->TpCharacter(trainer->transform()->position() + Vector3(3, 0, -3));
  // The whole line must be on screen every frame of the walk up.
  for (int frame = 0; frame < 20; ++frame) {
    Step();
    ASSERT_TRUE(trainer->fxSpotted->activeSelf());
    Transform* line = trainer->fxSpotted->transform()->Find("Face/Line");
    ASSERT_TRUE(line);
    Camera* camera = WorldCamera();
    ASSERT_TRUE(camera);
    Vector3 corners[4];
    RectTransform::Of(line->gameObject())->GetWorldCorners(corners);
    float minX = 1e30f, maxX = -1e30f;
    for (const Vector3& c : corners) {
      const float x = camera->WorldToScreenPoint(c).x;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
    ASSERT_GE(minX, 0.0f) << "frame " << frame;
    ASSERT_LE(maxX, static_cast<float>(camera->pixelWidth())) << "frame " << frame;
    ASSERT_GT(maxX - minX, camera->pixelWidth() * 0.3f) << "the line is drawn at its size";
  }
}

// World-space labels are placed against the camera of the frame they are drawn
// in: while the camera sweeps sideways, fast, the trainer's line keeps exactly
// its margin from the screen's edge, its "!" canvas faces the camera and a
// "+N" over the trainer stays inside the screen, every frame (placed in
// LateUpdate, before the brain moves the camera, each trails it by a frame).
TEST_F(TrainerTest, WorldLabelsFollowTheCameraOfTheSameFrame) {
  StartPlaying();
  EnemyTrainer* trainer = Trainer("Meadow1");
  ASSERT_TRUE(trainer);
  Avatar()->TpCharacter(trainer->transform()->position() + Vector3(0, 0, -3.5f));
  ASSERT_TRUE(StepUntil([&] { return trainer->fxSpotted->activeSelf(); }, 20));
  Transform* line = trainer->fxSpotted->transform()->Find("Face/Line");
  ASSERT_TRUE(line);
  GameObject* made = Instantiate(*content::FxGainXpTemplate(), trainer->transform());
  auto* xp = made ? made->GetComponent<TextXpEffect>() : nullptr;
  ASSERT_TRUE(xp && xp->_canvas);
  xp->riseTime = 60;  // it stays up for the whole sweep
  xp->LaunchEffect(12);
  auto* brain = WorldCamera()->GetComponent<CameraBrain>();
  ASSERT_TRUE(brain && brain->ActiveVirtualCamera());
  VirtualCamera* rig = brain->ActiveVirtualCamera();
  rig->positionDamping = 0;  // the camera jumps the whole step each frame

  // Screen x extent of a label's rectangle, seen by this frame's camera.
  auto extent = [](Camera* camera, GameObject* label, float& minX, float& maxX) {
    Vector3 corners[4];
    RectTransform::Of(label)->GetWorldCorners(corners);
    minX = 1e30f, maxX = -1e30f;
    for (const Vector3& c : corners) {
      const float x = camera->WorldToScreenPoint(c).x;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  };
  int nudged = 0;
  for (int frame = 0; frame < 24; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // A unit a frame to the left and back: the trainer runs off the left side.
    rig->followOffset.x += frame < 14 ? -1.0f : 1.0f;
    Step();
    ASSERT_TRUE(trainer->fxSpotted->activeSelf());
    Camera* camera = WorldCamera();
    const float w = static_cast<float>(camera->pixelWidth());
    const float margin = KeepOnScreen::SCREEN_MARGIN;
    float minX, maxX;
    extent(camera, line->gameObject(), minX, maxX);
    EXPECT_GE(minX, margin - 1.0f) << "the line left of the screen by " << margin - minX << " px";
    EXPECT_LE(maxX, w - margin + 1.0f) << "the line right of the screen by " << maxX - (w - margin) << " px";
    // (Moved in from the side, it lies against the margin.)
    if (minX < margin + 2) ++nudged;
    const Vector3 toCam = (camera->transform()->position() - trainer->fxSpotted->transform()->position()).normalized();
    EXPECT_GT(Vector3::Dot(trainer->fxSpotted->transform()->forward(), toCam), 0.99999f)
        << "the \"!\" faces the camera";
    extent(camera, xp->_canvas.get(), minX, maxX);
    EXPECT_GE(minX, TextXpEffect::SCREEN_MARGIN - 1.0f) << "the +N left of the screen";
    EXPECT_LE(maxX, w - TextXpEffect::SCREEN_MARGIN + 1.0f) << "the +N right of the screen";
  }
  EXPECT_GT(nudged, 4) << "the sweep never took the trainer to the screen's side";
}

TEST_F(TrainerTest, LostFightSendsTheTrainerBackToItsPostReadyAgain) {
  StartPlaying();
  EnemyTrainer* lea = Trainer("Meadow2");
  ASSERT_TRUE(lea);
  for (DataMonster& d : lea->monsters) d.monsterLvl = 60;
  const Vector3 post = lea->transform()->position();
  Avatar()->TpCharacter(post + Vector3(0, 0, 4));
  ASSERT_TRUE(StepUntil([&] { return G()->menuLose->gameObject()->activeSelf(); }, 40));
  EXPECT_EQ(Mode(), GameMode::Loose);
  ASSERT_TRUE(ui::TapObject(world(), G()->menuLose->bRetry->gameObject()));
  ASSERT_TRUE(StepUntil([&] { return Mode() == GameMode::Free; }, 10));
  EXPECT_FALSE(lea->looser());
  EXPECT_LT(Vector3::Distance(lea->transform()->position(), post), 0.05f) << "back at its post";
  EXPECT_EQ(lea->navMeshAgent()->speed, 3.5f) << "with its own speed";
  EXPECT_TRUE(FindObjectsOfType<TrainerBattleZone>().empty()) << "the zone rests again";
  StepSeconds(1);
  Avatar()->TpCharacter(post + Vector3(0, 0, 4));
  Step(3);
  EXPECT_EQ(Mode(), GameMode::Trainer) << "it spots the avatar again";
}

struct ChampionCase {
  const char* name;
  int held;
  int expected;
};

class ChampionTest : public TrainerTest, public ::testing::WithParamInterface<ChampionCase> {};

TEST_P(ChampionTest, ChampionFightsOnContactAndRaisesTheBadgeCountOnly) {
  StartPlaying();
  Badges()->ResetNbBadges();
  Badges()->SetNbBadges(GetParam().held);
  LoadMap("Map1");
  EnemyTrainer* champion = Trainer("Champion1");
  ASSERT_TRUE(champion && champion->arenaChampion);
  ASSERT_EQ(champion->badge, 1);
  Strengthen(40);
  // Near it, it does nothing; walking into it starts the fight.
  Avatar()->TpCharacter(champion->transform()->position() + Vector3(0, 0, 2.5f));
  Step(10);
  EXPECT_EQ(Mode(), GameMode::Free) << "a champion spots nobody";
  Avatar()->TpCharacter(champion->transform()->position() + Vector3(0, 0, 0.5f));
  ASSERT_TRUE(StepUntil([&] { return Battles()->state == BattleSystem::State::TrainerBattle; }, 1));
  ASSERT_TRUE(StepUntil([&] { return champion->looser(); }, 60));
  CloseWin();
  EXPECT_EQ(Badges()->GetNbBadges(), GetParam().expected);
  // A champion is fought again once its map is loaded anew.
  LoadMap("Map0");
  LoadMap("Map1");
  EXPECT_FALSE(Trainer("Champion1")->looser());
}

INSTANTIATE_TEST_SUITE_P(Counts, ChampionTest,
                         ::testing::Values(ChampionCase{"NoneHeldGetsOne", 0, 1},
                                           ChampionCase{"MoreHeldKeepsThem", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainerTest, GateBlocksThePortalUntilItsBadgeIsHeld) {
  StartPlaying();
  LoadMap("Map2");
  auto gates = FindObjectsOfType<CheckBadge>();
  ASSERT_EQ(gates.size(), 1u) << "the shore's gate stands without a badge";
  EXPECT_EQ(gates[0]->badge, 0);
  NavMeshPath path;
  NavMesh::CalculatePath(maps::kStartPoint, maps::kPortalPosition, NavMesh::AllAreas, path);
  EXPECT_NE(path.status, NavMeshPathStatus::PathComplete) << "no way to the portal";
  NavMesh::CalculatePath(maps::kStartPoint, {31, 0, 0}, NavMesh::AllAreas, path);
  EXPECT_NE(path.status, NavMeshPathStatus::PathComplete) << "nor to the passage on";
  Avatar()->TpCharacter(maps::kNorthPoint);
  Push({0, 1}, 4);
  EXPECT_FALSE(Loader()->loading()) << "walking at the gate leads nowhere";
  EXPECT_LT(Avatar()->transform()->position().z, maps::kGateNorthCut.minZ + 0.1f);

  // The forest champion's badge: the gate is gone the next time the shore loads.
  Badges()->SetNbBadges(1);
  EXPECT_EQ(FindObjectsOfType<CheckBadge>().size(), 1u) << "it looks once, when its map loads";
  LoadMap("Map1");
  LoadMap("Map2");
  EXPECT_TRUE(FindObjectsOfType<CheckBadge>().empty());
  EXPECT_TRUE(log.Contains("unlock"));
  NavMesh::CalculatePath(maps::kStartPoint, maps::kPortalPosition, NavMesh::AllAreas, path);
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  Avatar()->TpCharacter(maps::kNorthPoint);
  Push({0, 1}, 4);
  WaitLoaded();
  EXPECT_EQ(Loader()->loadedScene()->name(), "Map3");
  EXPECT_EQ(FindObjectsOfType<CheckBadge>().size(), 1u) << "the snow's gate asks for the second badge";
}

TEST_F(TrainerTest, BadgeMenuShowsHeldBadgesAndLogsEachNewOneOnce) {
  StartPlaying();
  MenuBadge* menu = FindObjectOfType<MenuBadge>(true);
  ASSERT_TRUE(menu);
  auto slots = [&] {
    int shown = 0;
    for (ImageBadge* b : menu->Slots()) shown += b->shown();
    return shown;
  };
  auto obtained = [&] {
    int n = 0;
    for (const std::string& l : log.lines()) n += l.find("BADGE OBTAINED") != std::string::npos;
    return n;
  };
  GameObject* button = G()->menuGame->mainHUD->leftHUD->transform()->Find("BadgesButton")->gameObject();
  auto open = [&] {
    ASSERT_TRUE(ui::TapObject(world(), button));
    StepSeconds(1);
    EXPECT_EQ(Mode(), GameMode::Menu);
  };
  auto close = [&] {
    ASSERT_TRUE(ui::TapObject(world(), menu->bBack->gameObject()));
    StepSeconds(1);
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    EXPECT_EQ(Mode(), GameMode::Free);
  };
  open();
  ASSERT_EQ(menu->Slots().size(), 4u);
  EXPECT_EQ(slots(), 0) << "a fresh game holds no badge";
  close();
  Badges()->SetNbBadges(2);
  open();
  EXPECT_EQ(slots(), 2);
  EXPECT_EQ(obtained(), 2) << "each new badge is logged as it first shows";
  close();
  open();
  EXPECT_EQ(obtained(), 2) << "opening again logs nothing";
}

TEST_F(TrainerTest, DamagedBadgesAndUnknownTrainersLoadWithoutOpeningGates) {
  store->SetString("BADGES1", "lots");
  store->SetString("GAMESAVE1",
                   R"({"dataScenes":[{"nameScene":"Map9","idTrainerDefeated":["Nobody"]},)"
                   R"({"nameScene":"Map0","idTrainerDefeated":["Ghost","Meadow2",""]}],"lastScene":"Map0"})");
  StartPlaying();
  EXPECT_EQ(Badges()->GetNbBadges(), 0);
  EXPECT_TRUE(Trainer("Meadow2")->looser());
  EXPECT_FALSE(Trainer("Meadow1")->looser());
  LoadMap("Map2");
  EXPECT_EQ(FindObjectsOfType<CheckBadge>().size(), 1u) << "no badge, no way through";
  store->SetInt("BADGES1", -7);
  LoadMap("Map1");
  LoadMap("Map2");
  EXPECT_EQ(FindObjectsOfType<CheckBadge>().size(), 1u);
  Badges()->SetNbBadges(1);
  EXPECT_EQ(Badges()->GetNbBadges(), 1) << "a negative count is raised again";
}

}  // namespace

namespace {
// Quitting (or a browser tab hidden) before the home screen has read the world
// save used to write an empty one over it, forgetting every beaten trainer.
TEST_F(TrainerTest, QuitBeforeTheFirstMapKeepsTheBeatenTrainers) {
  const std::string saved =
      R"({"dataScenes":[{"nameScene":"Map0","idTrainerDefeated":["Meadow1"]}],"lastScene":"Map0"})";
  store->SetString("GAMESAVE1", saved);
  Boot();
  session->Pause(true);
  Restart();
  EXPECT_EQ(store->GetString("GAMESAVE1", ""), saved);
  StartPlaying(false);
  EXPECT_TRUE(Trainer("Meadow1")->looser());
}
}  // namespace
