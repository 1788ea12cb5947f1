// The world through the real scenes: the first launch down to the first map,
// portals and passages between the maps, the saved map, the loop of the world,
// the map content itself, the loading screen, the main HUD, non-player
// characters and trigger volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/maps/map_kit.h"
#include "engine/anim/anim.h"
#include "engine/input/touch.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/physics.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game/framework/data_manager.h"
#include "game/framework/badge_data_manager.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/monster.h"
#include "game/services/nv_rate_popup.h"
#include "game/world/character.h"
#include "game/world/character_trigger_event.h"
#include "game/world/map.h"
#include "game/world/monster_spawner.h"
#include "game/world/player.h"
#include "game/world/pnj.h"
#include "game/world/portail.h"
#include "game/world/scene_transition.h"
#include "game/world/zone_manager.h"
#include "support/game_fixture.h"

using namespace cf;
namespace maps = cf::content::maps;
using Id = SceneTransition::DestinationIdentifier;

namespace {

// Height is dropped on purpose: an avatar resting slightly above or below a map point still counts
// as standing on it.
float FlatDistance(Vector3 a, Vector3 b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }

// The accessors look their object up at each call instead of keeping a pointer, so they still
// answer for the current world after a Restart. Pointers that a test stores itself, such as g or
// dm, do not follow.
class WorldTest : public cf::testing::GameFixture {
 protected:
  NvSceneManager* Loader() { return NVBehaviour::GAME->nvSceneManager.get(); }
  Character* Avatar() { return NVBehaviour::PLAYER->character.get(); }
  // With no map loaded this gives an empty string, so a comparison with a map name fails as an
  // ordinary expectation instead of dereferencing null.
  std::string MapNow() {
    Scene* s = Loader()->loadedScene();
    return s ? s->name() : "";
  }
  // Until the map change in progress completes and the loading screen is gone.
  void WaitLoaded() {
    // The limit is 600 steps, ten seconds at the 60 steps a second that Walk reckons with. Running
    // out of it is not reported here, so callers check MapNow() or loading() afterwards.
    for (int i = 0; i < 600 && Loader()->loading(); ++i) Step();
    StepSeconds(1.7f);
  }
  // A fresh installation: home, the first starter, play.
  void StartPlaying(int starter = 0) {
    // Needs an empty store, because the starter choice is offered at a first launch. A failed
    // ASSERT in here returns from this helper alone; the calling test carries on with its next
    // line.
    Boot();
    Step(2);
    WaitLoaded();
    Game* g = NVBehaviour::GAME.get();
    ASSERT_TRUE(
        ui::TapObject(world(), g->menuHome->menuStart->_listButtons[static_cast<std::size_t>(starter)]->gameObject()));
    StepSeconds(1.6f);
    ASSERT_TRUE(ui::TapObject(world(), g->menuHome->bPlay->gameObject()));
    Step(3);
    ASSERT_EQ(g->state(), Game::States::Playing);
  }
  // Walks the avatar with a finger on the joystick, one leg per waypoint,
  // until it stands at the last one or a map change begins.
  bool Walk(std::vector<Vector3> waypoints, float maxSeconds = 20) {
    // The finger lands here and the later moves are offsets from this point, with world x mapped
    // to screen x and world z to screen y.
    const Vector2 centre{Screen::width() * 0.5f, Screen::height() * 0.4f};
    session->InjectTouch(7, TouchPhase::Began, centre);
    Step();
    std::size_t leg = 0;
    bool changed = false;
    // The time limit covers all legs together: the default 20 seconds give 1200 passes. A pass
    // that merely ticks off a waypoint uses one up without stepping the world.
    for (int f = 0; f < static_cast<int>(maxSeconds * 60) && leg < waypoints.size(); ++f) {
      Vector3 here = Avatar()->transform()->position();
      Vector3 to = waypoints[leg] - here;
      // Without this a height difference between avatar and waypoint would add to the distance,
      // and the 0.3 arrival radius might not be reached.
      to.y = 0;
      if (to.magnitude() < 0.3f) {
        ++leg;
        continue;
      }
      // Short of the stick's full radius near the point, so the walk does not overshoot.
      const float reach = std::min(150.0f, 40.0f + to.magnitude() * 60.0f);
      // The finger's offset shrinks with the distance: 1 unit away it is 40 + 60 = 100, at 0.3
      // units 58, and from about 1.83 units on it stays at the cap of 150.
      Vector3 d = to.normalized() * reach;
      // The half unit added on odd passes makes successive touch positions differ even while the
      // heading and the reach stay the same.
      session->InjectTouch(7, TouchPhase::Moved, centre + Vector2(d.x, d.z) + Vector2(0, (f % 2) * 0.5f));
      Step();
      // The remaining waypoints belong to the map being left, so the walk stops as soon as a
      // change begins.
      if (Loader()->loading()) {
        changed = true;
        break;
      }
    }
    // Reached on every way out of the loop, so finger 7 is up again before the next Walk puts it
    // down.
    session->InjectTouch(7, TouchPhase::Ended, centre);
    Step();
    // True covers two outcomes, arrival and a map change, and false means the time ran out. A test
    // that needs the change itself must check loading() as well.
    return changed || leg == waypoints.size();
  }
  // A rate popup shown after a map change would take the next touches.
  void CloseRatePopup() {
    NVRatePopup* rate = NVBehaviour::GAME->ratePopup.get();
    if (rate && rate->gameObject()->activeSelf()) {
      rate->gameObject()->SetActive(false);
      Step();
    }
  }
  // The same identifier stands in two neighbouring maps, A for instance at the meadow's eastern
  // end and at the forest's western end. The answer therefore depends on the loaded map, and tests
  // ask again after each change.
  SceneTransition* Gate(Id id) { return SceneTransition::FindArrival(id); }
  Vector3 GatePosition(Id id) { return Gate(id)->transform()->position(); }
};

// ---- Launch, portals, passages, saved map, loop -------------------------------------

TEST_F(WorldTest, FreshInstallReachesHomeThenPlaysFromTheNearestSpawnPoint) {
  Boot();
  Step(2);
  Game* g = NVBehaviour::GAME.get();
  EXPECT_EQ(g->state(), Game::States::Home);
  EXPECT_TRUE(g->menuHome->menuStart->gameObject()->activeInHierarchy()) << "first launch offers the starters";
  WaitLoaded();
  ASSERT_EQ(MapNow(), "Map0");
  // The avatar boots at the origin; the meadow's nearest point is its start point.
  EXPECT_LT(FlatDistance(Avatar()->transform()->position(), maps::kStartPoint), 0.05f);
  // The stored spawn point is compared almost exactly, while the avatar, which is placed on the
  // navigation mesh, is allowed 0.05 units.
  EXPECT_LT(FlatDistance(NVBehaviour::PLAYER->spawnPoint, maps::kStartPoint), 1e-4f);
  // Before the first map the avatar has no ground and waits quietly; the map puts it on its mesh.
  EXPECT_FALSE(log.Contains("NavMeshAgent on \"Character\""));
  ASSERT_TRUE(Avatar()->GetComponent<NavMeshAgent>()->isOnNavMesh());

  // The second starter is taken, so a follower that merely defaulted to the first entry of the
  // list would fail the id check below.
  ASSERT_TRUE(ui::TapObject(world(), g->menuHome->menuStart->_listButtons[1]->gameObject()));
  StepSeconds(1.6f);
  ASSERT_TRUE(ui::TapObject(world(), g->menuHome->bPlay->gameObject()));
  Step(3);
  EXPECT_EQ(g->state(), Game::States::Playing);
  ASSERT_EQ(Avatar()->allyMonster().size(), 1u);
  Monster* follower = Avatar()->allyMonster()[0].get();
  EXPECT_EQ(follower->id(), g->menuHome->menuStart->_listStarter[1]);
  EXPECT_LT(FlatDistance(follower->transform()->position(), Avatar()->transform()->position()), 3.5f);

  // Next start: the saved meadow again, the avatar and its follower together on the start point.
  Restart();
  // No starter is tapped this time, so the follower found below has to come from the saved game.
  // From here on g is not used, as it was fetched before the restart.
  Step(2);
  WaitLoaded();
  EXPECT_EQ(MapNow(), "Map0");
  EXPECT_LT(FlatDistance(Avatar()->transform()->position(), maps::kStartPoint), 0.05f);
  ASSERT_EQ(Avatar()->allyMonster().size(), 1u);
  EXPECT_LT(FlatDistance(Avatar()->allyMonster()[0]->transform()->position(), maps::kStartPoint), 3.5f)
      << "the follower respawns beside the avatar";
}

TEST_F(WorldTest, PortalsLeadOnAndTheLevelRisesWhenLeavingTheSecondMap) {
  StartPlaying();
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  struct Leg {
    const char* from;
    const char* to;
    int levelAfter;
  } legs[] = {{"Map0", "Map1", 1}, {"Map1", "Map2", 2}};
  // The legs build on each other: the second begins on the spawn point where the first arrived.
  // Leaving Map0 keeps level 1 and leaving Map1 raises it to 2.
  for (const Leg& leg : legs) {
    SCOPED_TRACE(leg.from);
    ASSERT_EQ(MapNow(), leg.from);
    ASSERT_TRUE(Walk({{0, 0, 5}, maps::kNorthPoint, maps::kPortalPosition})) << "the avatar walks to the portal";
    // Walk also returns true for merely reaching the last waypoint, so the start of the change is
    // asserted separately.
    ASSERT_TRUE(Loader()->loading()) << "walking into the portal starts the change";
    WaitLoaded();
    CloseRatePopup();
    EXPECT_EQ(MapNow(), leg.to);
    EXPECT_EQ(dm->GetLevel(), leg.levelAfter);
    // It arrives on the spawn point nearest to where it stepped into the portal.
    EXPECT_LT(FlatDistance(Avatar()->transform()->position(), maps::kNorthPoint), 0.05f);
    EXPECT_LT(FlatDistance(NVBehaviour::PLAYER->spawnPoint, maps::kNorthPoint), 1e-4f);
    EXPECT_EQ(dm->GetSaveGame().lastScene.value_or(""), leg.from) << "the map left was saved";
  }
}

TEST_F(WorldTest, PassagesArriveAtTheirPairedPointBothWays) {
  StartPlaying();
  // The second waypoint lies in the eastern passage, so the walk is expected to end by a map
  // change rather than by arrival.
  ASSERT_TRUE(Walk({{20, 0, 0}, {31, 0, 0}}));
  WaitLoaded();
  ASSERT_EQ(MapNow(), "Map1");
  Vector3 arrival = Gate(Id::A)->spawnPoint->transform()->position();
  EXPECT_LT(arrival.x, 0) << "A is the forest's western end";
  EXPECT_LT(FlatDistance(Avatar()->transform()->position(), arrival), 0.05f);
  EXPECT_LT(FlatDistance(NVBehaviour::PLAYER->spawnPoint, arrival), 1e-4f) << "the respawn point follows";
  ASSERT_EQ(Avatar()->allyMonster().size(), 1u);
  EXPECT_LT(FlatDistance(Avatar()->allyMonster()[0]->transform()->position(), arrival), 3.5f);
  // If the arrival point touched the passage's volume, this second of standing still would be
  // enough to send the avatar back to Map0.
  StepSeconds(1);
  EXPECT_EQ(MapNow(), "Map1") << "the arrival point lies outside the passage's volume";

  CloseRatePopup();
  ASSERT_TRUE(Walk({{-20, 0, 0}, {-31, 0, 0}}));
  WaitLoaded();
  ASSERT_EQ(MapNow(), "Map0");
  // Asked again on purpose: identifier A now resolves to the meadow's own gate, whose point lies
  // at positive x.
  arrival = Gate(Id::A)->spawnPoint->transform()->position();
  EXPECT_GT(arrival.x, 0) << "back at the meadow's eastern end";
  EXPECT_LT(FlatDistance(Avatar()->transform()->position(), arrival), 0.05f);
}

TEST_F(WorldTest, SavedLastMapLoadsAtTheNextStart) {
  StartPlaying();
  ASSERT_TRUE(Walk({{20, 0, 0}, {31, 0, 0}}));
  WaitLoaded();
  ASSERT_EQ(MapNow(), "Map1");
  Restart();
  Step(2);
  EXPECT_FALSE(NVBehaviour::GAME->menuHome->menuStart->gameObject()->activeSelf());
  WaitLoaded();
  EXPECT_EQ(MapNow(), "Map1");
  EXPECT_EQ(world().scenes().GetActiveScene()->name(), "Map1");
  EXPECT_LT(FlatDistance(Avatar()->transform()->position(), maps::kStartPoint), 0.05f)
      << "the saved map's point nearest to the avatar";
}

TEST_F(WorldTest, LastPassageStartsTheNextLoopInTheMeadow) {
  StartPlaying();
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  // The station's gate opens with the third badge.
  dm->badgeDataManager->SetNbBadges(3);
  // Loading the last map directly skips the walk through the maps between, so the loop number is
  // still 0 when the passage is taken.
  Loader()->LoadScene("Map4", nullptr);
  WaitLoaded();
  ASSERT_EQ(MapNow(), "Map4");
  ASSERT_EQ(dm->GetLoopNumber(), 0);
  ASSERT_TRUE(Walk({{20, 0, 0}, {31, 0, 0}}));
  // The loop and the badges are checked before WaitLoaded, which pins down that both change when
  // the passage is taken and not when the meadow has finished loading.
  EXPECT_EQ(dm->GetLoopNumber(), 1) << "leaving through the station counts a loop";
  EXPECT_EQ(dm->badgeDataManager->GetNbBadges(), 0) << "a new loop starts without badges";
  WaitLoaded();
  ASSERT_EQ(MapNow(), "Map0");
  EXPECT_LT(FlatDistance(Avatar()->transform()->position(), maps::kWestPoint), 0.05f)
      << "a new loop arrives at the meadow's western end";
  // The meadow's wild monsters now carry the loop bonus.
  std::vector<MonsterSpawner*> running;
  // The search spans all loaded scenes, so spawners are filtered by the scene of the current map
  // before they are counted.
  for (MonsterSpawner* s : FindObjectsOfType<MonsterSpawner>())
    if (s->gameObject()->scene() == Loader()->loadedScene()) running.push_back(s);
  ASSERT_EQ(running.size(), 1u);
  ASSERT_FALSE(running[0]->monsterZone().empty());
  for (const Ref<Monster>& m : running[0]->monsterZone()) {
    const auto& table = running[0]->_dataSpawn;
    // Each monster is matched to the first table entry with its id, and its level must lie in that
    // entry's range plus 90. An entry for levels 2 to 4, for example, accepts 92 to 94 in the
    // first loop after the start.
    auto entry = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.idMonster == m->id(); });
    ASSERT_NE(entry, table.end());
    EXPECT_GE(m->lvl(), entry->minLevel + 90);
    EXPECT_LE(m->lvl(), entry->maxLevel + 90);
  }
}

TEST_F(WorldTest, PortalToAMissingMapLogsAndStays) {
  StartPlaying();
  Portail* portal = FindObjectOfType<Portail>();
  ASSERT_TRUE(portal);
  portal->scene = "Map99";
  // With the change refused, Walk can succeed only by reaching the portal itself, which proves
  // that the avatar really stood there.
  ASSERT_TRUE(Walk({{0, 0, 5}, maps::kNorthPoint, maps::kPortalPosition}, 8));
  EXPECT_FALSE(Loader()->loading());
  EXPECT_TRUE(log.Contains("Map99"));
  StepSeconds(1);
  EXPECT_EQ(MapNow(), "Map0");
}

TEST_F(WorldTest, PortalTakesTheAvatarInAnyGameMode) {
  StartPlaying();
  NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Menu);
  // The avatar is put straight into the portal, so the test does not depend on the joystick
  // working in Menu mode. Unlike the volumes of CharacterTriggerEvent, a portal must react outside
  // Free mode too.
  Avatar()->TpCharacter(maps::kPortalPosition);
  Step(2);
  EXPECT_TRUE(Loader()->loading());
  WaitLoaded();
  EXPECT_EQ(MapNow(), "Map1");
}

TEST_F(WorldTest, APassageRefusedWhileAMapLoadsCountsNoLoop) {
  StartPlaying();
  Loader()->LoadScene("Map4", nullptr);
  WaitLoaded();
  // Fetched while Map4 is loaded, because in the meadow E names the arrival-only point, which is
  // not the last passage.
  SceneTransition* last = Gate(Id::E);
  ASSERT_TRUE(last && last->isLast);
  Loader()->LoadScene("Map3", nullptr);
  ASSERT_TRUE(Loader()->loading());
  // Called directly and with no Step since the load began, so the passage of the map being left is
  // still there to be used.
  last->Transition();
  EXPECT_EQ(NVBehaviour::DATAMANAGER->GetLoopNumber(), 0) << "the world did not move on";
  EXPECT_TRUE(log.Contains("ignored"));
  WaitLoaded();
  EXPECT_EQ(MapNow(), "Map3");
}

// ---- The maps' content ----------------------------------------------------------------

class MapContentTest : public WorldTest {};

struct GateCase {
  Id id;
  bool west;
  const char* scene;  // "" for an arrival-only point
  bool isLast;
};

TEST_F(MapContentTest, EveryMapIsAPlaceOfItsOwnWithAllItsParts) {
  Boot();
  Step(2);
  WaitLoaded();
  // Row n belongs to map n and lists its western gate, then its eastern one. The eastern
  // identifier of a row is the western one of the next, and the last E leads back to row 0.
  const std::vector<std::vector<GateCase>> gates = {
      {{Id::E, true, "", false}, {Id::A, false, "Map1", false}},
      {{Id::A, true, "Map0", false}, {Id::B, false, "Map2", false}},
      {{Id::B, true, "Map1", false}, {Id::C, false, "Map3", false}},
      {{Id::C, true, "Map2", false}, {Id::D, false, "Map4", false}},
      {{Id::D, true, "Map3", false}, {Id::E, false, "Map0", true}},
  };
  // The first term sets bits 0 to 25 and the second clears bits 0 to 18, which leaves layers 19 to
  // 25, the same seven that the test expects to have seen at its end.
  const int groundMask = LayerMask(((1 << 26) - 1) & ~((1 << 19) - 1));
  std::set<int> layersSeen;
  std::set<std::string> groundLayerSets;
  // Starting at zero means the first map needs a lowest level of at least 1 to pass the strict
  // comparison further down.
  int previousMin = 0, previousMax = 0;
  // Every badge held: no gate stands in the way of the passages checked below.
  NVBehaviour::DATAMANAGER->badgeDataManager->SetNbBadges(99);
  for (int n = 0; n < maps::kMapCount; ++n) {
    const std::string name = maps::MapName(n);
    SCOPED_TRACE(name);
    // The log keeps growing over the whole test, so the counts taken before the load separate this
    // map's errors from those of earlier maps.
    const int errorsBefore = log.Count(LogLevel::Error);
    const std::size_t linesBefore = log.lines().size();
    // Map 0 is already loaded by the launch; the others are loaded here one after the other.
    if (n > 0) {
      Loader()->LoadScene(name, nullptr);
      WaitLoaded();
      CloseRatePopup();
    }
    ASSERT_EQ(MapNow(), name);
    if (log.Count(LogLevel::Error) != errorsBefore) {
      std::string lines;
      for (std::size_t i = linesBefore; i < log.lines().size(); ++i) lines += log.lines()[i] + "\n";
      ADD_FAILURE() << "the map builds without content errors:\n" << lines;
    }
    Scene* scene = Loader()->loadedScene();
    auto inMap = [&](Component* c) { return c->gameObject()->scene() == scene; };

    // One navigation mesh, built cleanly, with a hole under every obstacle.
    auto surfaces = FindObjectsOfType<NavMeshSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    const auto& mesh = *surfaces[0]->navMeshData;
    EXPECT_TRUE(mesh.warnings().empty()) << mesh.warnings().front();
    GameObject* obstacles = nullptr;
    for (GameObject* root : scene->GetRootGameObjects())
      for (Transform* c : root->transform()->children())
        if (c->gameObject()->name == "Obstacles") obstacles = c->gameObject();
    ASSERT_TRUE(obstacles);
    EXPECT_GE(obstacles->transform()->childCount(), 10) << "tens of obstacles, not a bare square";
    EXPECT_LE(obstacles->transform()->childCount(), 80);
    NavMeshPath path;
    for (Transform* o : obstacles->transform()->children()) {
      EXPECT_TRUE(o->gameObject()->GetComponent<Collider>()) << o->gameObject()->name;
      // A path from a point to itself serves as a test of whether the point lies on the mesh. It
      // has to fail at the centre of an obstacle, and the encounter area below uses the same query
      // the other way round.
      EXPECT_FALSE(NavMesh::CalculatePath(o->position(), o->position(), NavMesh::AllAreas, path))
          << o->gameObject()->name << " at " << o->position().x << "," << o->position().z << " stands on the mesh";
    }

    // Every arrival point, passage and the portal are reachable from the start point.
    std::vector<Vector3> keyPoints = {maps::kStartPoint, maps::kNorthPoint, maps::kWestPoint, maps::kEastPoint};
    Map* map = FindObjectOfType<Map>();
    ASSERT_TRUE(map);
    ASSERT_EQ(map->spawnPoints.size(), 4u);
    for (auto* t : FindObjectsOfType<SceneTransition>())
      if (inMap(t)) keyPoints.push_back(t->spawnPoint->transform()->position());
    auto portals = FindObjectsOfType<Portail>();
    // Maps 0 to 3 have one portal each and the last map has none, so the loop below does not run
    // there and MapName(n + 1) stays within the five maps.
    EXPECT_EQ(portals.size(), n < 4 ? 1u : 0u);
    for (Portail* p : portals) {
      EXPECT_EQ(p->scene, maps::MapName(n + 1)) << "portals lead on to the next map";
      keyPoints.push_back(p->transform()->position());
    }
    for (Vector3 p : keyPoints) {
      ASSERT_TRUE(NavMesh::CalculatePath(maps::kStartPoint, p, NavMesh::AllAreas, path)) << p.x << "," << p.z;
      // Finding a path is not enough: the status tells a path that reaches the point from one that
      // stops short of it.
      EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << p.x << "," << p.z;
    }

    // Ground everywhere on the footstep layers; each place mixes several surfaces.
    std::set<int> layersHere;
    // From -30 to 30 in steps of 3 makes 21 by 21, or 441 rays. Each starts just above the ground
    // and sees only the footstep layers, so a single gap at a sampled point fails the test.
    for (float x = -30; x <= 30; x += 3)
      for (float z = -30; z <= 30; z += 3) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 0.1f, z}, Vector3::down(), hit, 10, groundMask)) << x << "," << z;
        layersHere.insert(hit.collider->gameObject()->layer);
      }
    EXPECT_GE(layersHere.size(), 2u);
    std::string signature;
    // The set is sorted, so the same mix gives the same text, such as "19 21 ", whatever order the
    // rays met the layers in. Two maps with equal mixes would leave fewer than five signatures.
    for (int l : layersHere) signature += std::to_string(l) + " ";
    groundLayerSets.insert(signature);
    layersSeen.insert(layersHere.begin(), layersHere.end());

    // The encounter area is open walkable ground for the battles, trainers and traders to come.
    bool encounters = false;
    for (GameObject* root : scene->GetRootGameObjects()) encounters |= root->name == "Encounters";
    EXPECT_TRUE(encounters);
    const maps::Area& room = maps::kEncounterArea;
    for (float x = room.minX; x <= room.maxX; x += 2)
      for (float z = room.minZ; z <= room.maxZ; z += 2)
        ASSERT_TRUE(NavMesh::CalculatePath({x, 0, z}, {x, 0, z}, NavMesh::AllAreas, path)) << x << "," << z;

    // Spawners: at least two, monsters that live there, levels rising from map to map.
    auto* zones = FindObjectOfType<ZoneManager>(true);
    ASSERT_TRUE(zones);
    auto spawners = zones->GetZonesSpawners();
    ASSERT_GE(spawners.size(), 2u);
    // Both start beyond the levels expected, so the first table entry replaces them and they end
    // as the lowest and highest level of the whole map.
    int lo = 1000, hi = 0;
    for (MonsterSpawner* s : spawners) {
      EXPECT_TRUE(s->isRunning);
      EXPECT_TRUE(s->_prefabMonster);
      for (const auto& e : s->_dataSpawn) {
        EXPECT_GE(e.idMonster, 0);
        EXPECT_LT(e.idMonster, NVBehaviour::RESOURCESMANAGER->numberMonster);
        EXPECT_LE(e.minLevel, e.maxLevel);
        lo = std::min(lo, e.minLevel);
        hi = std::max(hi, e.maxLevel);
      }
    }
    // Wherever the avatar stands in an area (it chases monsters there), the
    // area still has points at least 10 units away: a top-up never comes up empty.
    for (MonsterSpawner* s : spawners) {
      SCOPED_TRACE(s->gameObject()->name);
      // A separate spawner with the same prefab and volume does the spawning, so the counts below
      // start from zero and the map's own spawner is not filled up by the test.
      GameObject* probe = GameObject::Create("Probe");
      const Vector3 centre = s->transform()->position();
      probe->transform()->SetPosition(centre);
      auto* copy = probe->AddComponent<MonsterSpawner>();
      copy->_prefabMonster = s->_prefabMonster;
      copy->_volumeSize = s->_volumeSize;
      const Vector3 quarter{s->_volumeSize.x / 4, 0, 0};
      // The avatar stands at the centre and a quarter of the width to either side, so in an area
      // 20 wide at -5, 0 and +5 from the centre. Eight spawns at each of the three places make the
      // 24 monsters expected below.
      for (Vector3 at : {centre, centre - quarter, centre + quarter}) {
        // The avatar must move before the spawns, since the points allowed depend on where it
        // stands at that moment.
        Avatar()->TpCharacter(at);
        for (int i = 0; i < 8; ++i) copy->SpawnMonster(s->_dataSpawn[0]);
      }
      EXPECT_EQ(copy->skippedSpawns(), 0);
      EXPECT_EQ(copy->monsterZone().size(), 24u);
      DestroyImmediate(probe);
    }
    // Both ends of the range must rise strictly, though ranges may overlap: levels 1 to 4 followed
    // by 3 to 7 pass, while 1 to 7 would fail on the lower end.
    EXPECT_GT(lo, previousMin);
    EXPECT_GT(hi, previousMax);
    previousMin = lo;
    previousMax = hi;

    // Passages: the chain of identifiers, the last one back to the meadow.
    for (const GateCase& gate : gates[static_cast<std::size_t>(n)]) {
      SCOPED_TRACE(ToString(gate.id));
      SceneTransition* t = Gate(gate.id);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->transform()->position().x < 0, gate.west);
      EXPECT_EQ(t->transitionScene, gate.scene);
      EXPECT_EQ(t->isLast, gate.isLast);
      // A first character of zero means an empty scene name, which marks an arrival-only point.
      EXPECT_EQ(t->GetComponent<CharacterTriggerEvent>() != nullptr, gate.scene[0] != 0)
          << "wired passages have a trigger volume; arrival-only points none";
      ASSERT_TRUE(t->spawnPoint);
      if (Collider* c = t->GetComponent<Collider>()) {
        EXPECT_TRUE(c->isTrigger);
        // The point is lifted half a unit, so that the test is made within the height of a volume
        // standing on the ground and not at its lower face.
        EXPECT_FALSE(c->bounds().Contains(t->spawnPoint->transform()->position() + Vector3(0, 0.5f, 0)))
            << "arriving must not leave again at once";
      }
    }
  }
  EXPECT_EQ(layersSeen, (std::set<int>{19, 20, 21, 22, 23, 24, 25})) << "every footstep surface is used somewhere";
  EXPECT_EQ(groundLayerSets.size(), 5u) << "each place has its own mix of surfaces";
}

// ---- Loading screen ---------------------------------------------------------------------

TEST_F(WorldTest, LoadingScreenFadesEveryActiveImageLinearly) {
  Boot();
  Step(2);
  WaitLoaded();
  // This local hides the fixture's member of the same name, which holds the display size.
  LoadingScreen* screen = Loader()->loadingScreen.get();
  ASSERT_FALSE(screen->gameObject()->activeSelf());
  // A second image under the screen, and one switched off that must stay as it is.
  Image* bar = ui::CreateImage("Bar", screen->transform(), {400, 40}, {}, Color(1, 1, 1, 0));
  Image* off = ui::CreateImage("Off", screen->transform(), {40, 40}, {}, Color(1, 1, 1, 0.3f));
  off->gameObject()->SetActive(false);
  Image* panel = screen->GetComponent<Image>();
  ASSERT_TRUE(panel);

  bool shown = false;
  screen->Display([&] { shown = true; });
  // Half the fade's time. One step of 1/60 second changes the alpha of a half-second fade by about
  // 0.033, so the tolerance of 0.04 forgives a single step.
  StepSeconds(0.25f);
  for (Image* i : {panel, bar}) EXPECT_NEAR(i->color.a, 0.5f, 0.04f) << "linear: half way at half time";
  EXPECT_FALSE(shown);
  StepSeconds(0.3f);
  for (Image* i : {panel, bar}) EXPECT_FLOAT_EQ(i->color.a, 1.0f);
  EXPECT_TRUE(shown);
  // The screen's own pictures and texts (the map's name) fade with it.
  const auto own = screen->gameObject()->GetComponentsInChildren<Graphic>();
  EXPECT_GE(own.size(), 5u);
  for (Graphic* i : own) EXPECT_FLOAT_EQ(i->color.a, 1.0f) << i->gameObject()->name;
  EXPECT_FALSE(screen->gameObject()->GetComponentsInChildren<Text>(true).empty());
  EXPECT_FLOAT_EQ(off->color.a, 0.3f) << "inactive images are left alone";

  // A fade in progress is finished at once before the next one starts.
  screen->FadeAll(0, 1, nullptr);
  StepSeconds(0.5f);
  EXPECT_NEAR(bar->color.a, 0.5f, 0.04f);
  // The running fade jumps to its target 0 first, so the new one climbs from 0 to 0.8 and stands
  // at 0.4 after half a second. Had it started from the 0.5 on show, it would stand at 0.65.
  screen->FadeAll(0.8f, 1, nullptr);
  EXPECT_FLOAT_EQ(bar->color.a, 0.0f) << "the running fade jumped to its end";
  StepSeconds(0.5f);
  EXPECT_NEAR(bar->color.a, 0.4f, 0.04f);

  screen->Hide();
  // Checks on both sides of half a second: the screen must stay active while it still fades and be
  // switched off by 0.55 seconds.
  StepSeconds(0.45f);
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  StepSeconds(0.1f);
  EXPECT_FALSE(screen->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(panel->color.a, 0.0f);
}

// ---- Main HUD -----------------------------------------------------------------------------

class MainHudTest : public WorldTest {
 protected:
  // Two columns on the in-game screen, as the content lays them out.
  MainHUD* MakeHud() {
    Transform* screen = NVBehaviour::GAME->menuGame->transform();
    GameObject* go = ui::CreateUIObject("MainHUD", screen);
    RectTransform::Of(go)->Stretch();
    auto* hud = go->AddComponent<MainHUD>();
    GameObject* left = ui::CreateUIObject("Left", go->transform());
    RectTransform* l = RectTransform::Of(left);
    // Anchor and pivot both sit on the left edge, so the column's position x is its own left edge:
    // 0 in view, minus its width when it has slid out.
    l->SetAnchors({0, 0.5f}, {0, 0.5f});
    l->SetPivot({0, 0.5f});
    l->SetSizeDelta({220, 1200});
    GameObject* right = ui::CreateUIObject("Right", go->transform());
    RectTransform* r = RectTransform::Of(right);
    // Mirrored on the right edge: position x equals the screen width in view, and the screen width
    // plus the column's width when out.
    r->SetAnchors({1, 0.5f}, {1, 0.5f});
    r->SetPivot({1, 0.5f});
    r->SetSizeDelta({220, 1200});
    hud->leftHUD = Ref<RectTransform>(l);
    hud->rightHUD = Ref<RectTransform>(r);
    // No listener is attached here, so each test chooses whether the HUD follows the game mode,
    // the character or both.
    return hud;
  }
  float LeftX(MainHUD* h) { return h->leftHUD->transform()->position().x; }
  float RightX(MainHUD* h) { return h->rightHUD->transform()->position().x; }
  float W() { return static_cast<float>(Screen::width()); }
};

TEST_F(MainHudTest, ColumnsSlideOutWhileWalkingOrFightingAndBackWhenFree) {
  StartPlaying();
  MainHUD* hud = MakeHud();
  hud->InitListenerGameMode();
  hud->InitListenerCharacter();
  StepSeconds(0.8f);
  EXPECT_TRUE(hud->gameObject()->activeSelf());
  EXPECT_NEAR(LeftX(hud), 0, 0.5f);
  EXPECT_NEAR(RightX(hud), W(), 0.5f);
  const float leftWidth = hud->leftHUD->screenRect().width, rightWidth = hud->rightHUD->screenRect().width;

  // Raising the event directly stands in for a walk, so the timing does not depend on the joystick
  // or the ground.
  Avatar()->startMove.Invoke();
  StepSeconds(0.6f);
  EXPECT_TRUE(hud->gameObject()->activeSelf()) << "still sliding";
  StepSeconds(0.2f);
  EXPECT_FALSE(hud->gameObject()->activeSelf()) << "out of view, then switched off";
  EXPECT_NEAR(LeftX(hud), -leftWidth, 0.5f);
  EXPECT_NEAR(RightX(hud), W() + rightWidth, 0.5f);

  Avatar()->endMove.Invoke();
  StepSeconds(0.8f);
  EXPECT_TRUE(hud->gameObject()->activeSelf());
  EXPECT_NEAR(LeftX(hud), 0, 0.5f);

  struct ModeCase {
    GameMode mode;
    bool inView;
  } cases[] = {{GameMode::Menu, true}, {GameMode::Battle, false}, {GameMode::Trainer, false}, {GameMode::Free, true}};
  // Each case starts from the state the one before left behind. Trainer after Battle thus checks
  // that a HUD already out stays out, and Free that it comes back.
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(ToString(c.mode));
    NVBehaviour::PLAYER->SetCurrentGameMode(c.mode);
    StepSeconds(0.8f);
    EXPECT_EQ(hud->gameObject()->activeSelf(), c.inView);
    EXPECT_NEAR(LeftX(hud), c.inView ? 0 : -leftWidth, 0.5f);
  }
}

TEST_F(MainHudTest, AWalkStartingMidSlideReversesItAtOnce) {
  StartPlaying();
  MainHUD* hud = MakeHud();
  hud->InitListenerCharacter();
  StepSeconds(0.8f);
  Avatar()->startMove.Invoke();
  StepSeconds(0.8f);
  Avatar()->endMove.Invoke();  // sliding back in...
  StepSeconds(0.3f);
  const float midway = LeftX(hud);
  // The two bounds prove that the slide is really under way. For a column 220 wide, the position
  // must lie strictly between -219 and -1.
  ASSERT_LT(midway, -1);
  ASSERT_GT(midway, -hud->leftHUD->screenRect().width + 1);
  Avatar()->startMove.Invoke();  // ...and out again before it arrives
  // A single step tells the two behaviours apart: a completed slide would have jumped to 0, to the
  // right of midway, while a stopped one can only stay or move left.
  Step();
  EXPECT_LE(LeftX(hud), midway + 0.01f) << "the slide in was stopped where it was, not completed";
  StepSeconds(0.8f);
  EXPECT_FALSE(hud->gameObject()->activeSelf());
}

TEST_F(MainHudTest, ThePlayerSubscribesTheMainHudOnCreation) {
  Boot();
  Step(2);
  MainHUD* hud = NVBehaviour::GAME->menuGame->mainHUD.get();
  ASSERT_TRUE(hud) << "the in-game screen carries the main HUD";
  StepSeconds(0.8f);
  EXPECT_TRUE(hud->gameObject()->activeSelf());
  // The test attaches no listener itself, so a reaction to the mode, and later to the walk, shows
  // that the subscription was made during the launch.
  NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Battle);
  StepSeconds(0.8f);
  EXPECT_FALSE(hud->gameObject()->activeSelf());
  // Free would bring the HUD back, but the walk starts before the next step, so the later event
  // has to win.
  NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Free);
  Avatar()->startMove.Invoke();
  StepSeconds(0.8f);
  EXPECT_FALSE(hud->gameObject()->activeSelf());
}

// The scene's own HUD, on phone screens of several shapes: once it has slid in,
// its buttons lie wholly on the screen.
TEST_F(MainHudTest, TheSceneHudButtonsSitInsideTheScreen) {
  struct Size {
    int w, h;
  } sizes[] = {{1248, 2688}, {1170, 2532}, {750, 1334}, {1080, 1920}};
  for (const Size& sz : sizes) {
    SCOPED_TRACE(std::to_string(sz.w) + "x" + std::to_string(sz.h));
    // Size and store are set before StartPlaying boots. The new store makes every round a first
    // launch again, without which there would be no starter to tap.
    screen = {sz.w, sz.h};
    store = std::make_shared<MemoryStore>();
    StartPlaying();
    StepSeconds(1.0f);
    MainHUD* hud = NVBehaviour::GAME->menuGame->mainHUD.get();
    ASSERT_TRUE(hud && hud->gameObject()->activeInHierarchy());
    Rect r = RectTransform::Of(NVBehaviour::GAME->menuGame->bSetting->gameObject())->screenRect();
    EXPECT_GE(r.x, -0.5f);
    EXPECT_LE(r.x + r.width, sz.w + 0.5f);
    EXPECT_GE(r.y, -0.5f);
    EXPECT_LE(r.y + r.height, sz.h + 0.5f);
    // Ends this round's session before the next size is set; hud and the other pointers from this
    // round must not be used after it.
    session.reset();
  }
}

// ---- Non-player characters and trigger volumes ---------------------------------------------

TEST_F(WorldTest, NonPlayerCharacterRunsOnlyFasterThanSpeedOne) {
  Boot();
  Step(2);
  WaitLoaded();
  auto controller = std::make_shared<AnimatorController>();
  controller->AddParameter("Run", AnimatorControllerParameterType::Bool);
  controller->AddState("idle", AnimationClip::Create("Idle", 1.0f, true));
  GameObject* go = GameObject::Create("Pnj");
  go->transform()->SetPosition({0, 0, -22});
  auto* agent = go->AddComponent<NavMeshAgent>();
  GameObject* body = GameObject::Create("Body");
  body->transform()->SetParent(go->transform(), false);
  body->SetActive(false);  // found even while its body is switched off
  auto* anim = body->AddComponent<Animator>(controller);
  // Added last, because its agent and animator are expected right away, with no step between. The
  // lookup therefore has to include inactive children.
  auto* pnj = go->AddComponent<Pnj>();
  ASSERT_EQ(pnj->navMeshAgent(), agent);
  ASSERT_EQ(pnj->animator(), anim);
  body->SetActive(true);
  struct Case {
    float speed;
    bool run;
  } cases[] = {{0, false}, {1.0f, false}, {1.01f, true}, {3, true}, {0.5f, false}};
  // The order makes the flag go on and off again: exactly 1 is not yet running, 1.01 is, and the
  // drop from 3 to 0.5 must clear it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // The velocity is written directly, so the agent needs no path; the step lets the character
    // read it and pass it on to the animator.
    agent->velocity = {c.speed, 0, 0};
    Step();
    EXPECT_EQ(anim->GetBool("Run"), c.run);
  }
}

TEST_F(WorldTest, TriggerVolumeHearsOnlyTheAvatarWalkingFreely) {
  StartPlaying();
  GameObject* volume = GameObject::Create("Volume");
  volume->transform()->SetPosition({-10, 0, -22});
  // Raising the box's centre by half its height puts its lower face on the ground. It covers x
  // from -12 to -8 and z from -24 to -20, so the outside point at x = 0 is 8 units clear.
  volume->AddComponent<BoxCollider>(Vector3(4, 3, 4), Vector3(0, 1.5f, 0))->isTrigger = true;
  // Its own body makes every collider that enters report, not only bodies'.
  volume->AddComponent<Rigidbody>()->isKinematic = true;
  auto* events = volume->AddComponent<CharacterTriggerEvent>();
  std::vector<std::string> heard;
  events->onCharacterTrigger.AddListener([&] { heard.push_back("enter"); });
  events->onCharacterTriggerExit.AddListener([&] { heard.push_back("exit"); });
  const Vector3 inside{-10, 0, -22}, outside{0, 0, -22};
  Player* p = NVBehaviour::PLAYER.get();

  // The avatar starts outside, so that the first visit below is a real entry.
  Avatar()->TpCharacter(outside);
  Step(2);
  // A wild monster walking in is not the avatar.
  Monster* wild = nullptr;
  for (Monster* m : FindObjectsOfType<Monster>())
    if (m->currentState() == BaseMonster::MonsterState::Wild) wild = m;
  ASSERT_TRUE(wild);
  ASSERT_TRUE(wild->GetComponentInChildren<Collider>());
  wild->transform()->SetPosition(inside);
  Step(2);
  DestroyImmediate(wild->gameObject());  // leaving by going away
  Step(2);
  EXPECT_TRUE(heard.empty());

  // The heard list is not emptied between visits, so each expectation is the whole history so far.
  // The second "enter" follows the first directly because the exit during the battle was not
  // reported.
  struct Visit {
    GameMode mode;
    Vector3 to;
    std::vector<std::string> expect;
  } visits[] = {
      {GameMode::Trainer, inside, {}},         // a trainer approaching: ignored
      {GameMode::Trainer, outside, {}},        // leaving in that mode: ignored too
      {GameMode::Free, inside, {"enter"}},     // walking in freely
      {GameMode::Battle, outside, {"enter"}},  // leaving during a battle raises nothing
      {GameMode::Free, inside, {"enter", "enter"}},
      {GameMode::Free, outside, {"enter", "enter", "exit"}},
  };
  for (const Visit& v : visits) {
    SCOPED_TRACE(ToString(v.mode));
    // The mode is set before the move, since the mode at the moment of crossing decides whether
    // the event is raised.
    p->SetCurrentGameMode(v.mode);
    Avatar()->TpCharacter(v.to);
    Step(2);
    EXPECT_EQ(heard, v.expect);
  }
}

}  // namespace
