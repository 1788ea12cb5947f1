// What the player sees, through the real scenes and templates: the camera
// rigs, the species and avatar models, per-monster tints, the dressing of the
// maps and the drawn pictures of the screens.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "content/content.h"
#include "content/maps/map_kit.h"
#include "content/species.h"
#include "content/ui_kit.h"
#include "content/visuals/creature_model.h"
#include "content/visuals/humanoid.h"
#include "content/visuals/scene_look.h"
#include "content/visuals/sprites.h"
#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/trail_renderer.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/battle/battle_system.h"
#include "game/battle/wild_battle_zone.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/monsters/color_changer.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "game/world/occluder_fade.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

using State = BaseMonster::MonsterState;
constexpr Vector3 kField{0, 0, -22};

// Shared set-up for the scene tests. BootPlaying brings the real game to a walking avatar, the
// small accessors reach the live objects, Wild spawns an opponent and DrawsUnder reads back what
// the renderer would draw for one object.
class VisualsTest : public cf::testing::GameFixture {
 protected:
  // The save goes into the store before Boot, so the game starts up with one partner, species 2 at
  // level 5, already there. The state is then set to Playing directly instead of tapping through
  // the home screen, and the avatar is put on the open field last, once the game is running.
  void BootPlaying() {
    store->SetString("MONSTERS1",
                     "[{\"monsterID\":2,\"monsterLvl\":5,\"monsterExperience\":0.0,\"isSuperEvolve\":false}]");
    Boot();
    StepSeconds(3);
    NVBehaviour::GAME->SetState(Game::States::Playing);
    Step(2);
    avatar()->RespawnCharacter(kField);
    Step(2);
  }
  Character* avatar() { return NVBehaviour::PLAYER->character.get(); }
  // Null while there is no camera holder, and brain() passes that null on, so tests assert on
  // these before they use them.
  Camera* camera() { return NVBehaviour::CAM ? NVBehaviour::CAM->nvCamera.get() : nullptr; }
  CameraBrain* brain() { return camera() ? camera()->GetComponent<CameraBrain>() : nullptr; }
  // Places a monster body at the given point, then initialises it as a wild one. The body comes
  // from a generic prefab, so it has no species or level until InitMonster has run.
  Monster* Wild(int id, int lvl, Vector3 at) {
    Monster* m =
        InstantiateAs<Monster>(*Resources::Load<Prefab>(content::kMonsterBodyPath), at, Quaternion::identity());
    m->InitMonster(id, lvl, State::Wild);
    return m;
  }
  // Draw items of the main camera's view whose renderer sits under `root`.
  std::vector<DrawItem> DrawsUnder(const GameObject* root) {
    // For each draw item the parent chain is climbed from its source up to the scene root. Items
    // without a source never match, and the climb stops at the first hit, so an item is listed
    // once however deep it sits. An object seen by two views, or drawn in several parts, gives
    // several entries.
    std::vector<DrawItem> out;
    RenderFrame f = world().Module<RenderModule>().Collect();
    for (const RenderView& v : f.views)
      for (const auto* list : {&v.opaque, &v.transparent})
        for (const DrawItem& d : *list)
          for (const Transform* t = d.source ? d.source->transform() : nullptr; t; t = t->parent())
            if (t == root->transform()) {
              out.push_back(d);
              break;
            }
    return out;
  }
};

TEST_F(VisualsTest, FollowRigKeepsTheAvatarInViewFromBehindAndAbove) {
  BootPlaying();
  ASSERT_TRUE(camera()) << "Cam holds the main camera";
  EXPECT_EQ(camera(), Camera::main());
  ASSERT_TRUE(brain() && brain()->ActiveVirtualCamera());
  EXPECT_EQ(brain()->ActiveVirtualCamera()->priority, content::visuals::kFollowPriority);

  // Three spots, so that the rig has to follow rather than merely start in the right place. At
  // kField, for example, the avatar stands at z = -22 and the camera must end up south of z = -26.
  for (Vector3 at : {kField, Vector3{12, 0, -26}, Vector3{-16, 0, -27}}) {
    avatar()->RespawnCharacter(at);
    StepSeconds(1.5f);
    const Vector3 a = avatar()->transform()->position(), c = camera()->transform()->position();
    EXPECT_LT(c.z, a.z - 4) << "behind the avatar";
    EXPECT_GT(c.y, a.y + 6) << "above it";
    // The aim is one unit above the feet, about the body. Viewport coordinates run from 0 to 1, so
    // the middle is 0.5; the height gets the wider tolerance, 0.35 to 0.65.
    const Vector3 vp = camera()->WorldToViewportPoint(a + Vector3{0, 1, 0});
    EXPECT_NEAR(vp.x, 0.5f, 0.05f);
    EXPECT_NEAR(vp.y, 0.5f, 0.15f) << "near the middle of the portrait screen";
    EXPECT_FALSE(DrawsUnder(avatar()->gameObject()).empty()) << "the avatar's model is drawn";
  }
}

// At every corner of the map the follow camera stays over the map's sides
// and never hangs out past its far edge, and the avatar stays in view.
TEST_F(VisualsTest, FollowCameraStaysInsideTheMapAtItsCorners) {
  BootPlaying();
  // The corners lie one unit beyond the camera's sideways limit of 30, so here the rig cannot
  // centre the avatar. That is why the view check below only asks for 0.05 to 0.95 instead of the
  // middle.
  for (Vector3 at : {Vector3{-31, 0, -31}, Vector3{31, 0, -31}, Vector3{-31, 0, 31}, Vector3{31, 0, 31}}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.z));
    avatar()->RespawnCharacter(at);
    StepSeconds(2.0f);
    const Vector3 c = camera()->transform()->position();
    EXPECT_LE(std::abs(c.x), 30.01f);
    EXPECT_LE(c.z, 30.01f);
    // The southern limit reaches further out than the northern one because the camera stands south
    // of the avatar. The extra 0.01 in the limits absorbs float rounding.
    EXPECT_GE(c.z, -37.01f);
    const Vector3 vp = camera()->WorldToViewportPoint(avatar()->transform()->position() + Vector3{0, 1, 0});
    EXPECT_GT(vp.x, 0.05f);
    EXPECT_LT(vp.x, 0.95f);
    EXPECT_GT(vp.y, 0.05f);
    EXPECT_LT(vp.y, 0.95f);
  }
}

// A tree between the camera and the avatar turns see-through, and solid
// again once the avatar walks on.
TEST_F(VisualsTest, ObstaclesBetweenTheCameraAndTheAvatarFade) {
  BootPlaying();
  auto* fade = FindObjectsOfType<OccluderFade>().empty() ? nullptr : FindObjectsOfType<OccluderFade>()[0];
  ASSERT_TRUE(fade) << "the map's obstacles fade";
  GameObject* tree = nullptr;
  // The last matching tree is taken. The limits leave room for the two places the avatar is sent
  // to: with x below 25 and z below 20, the spot 6 units east stays below x = 31 and the one 2
  // units north below z = 22.
  for (Transform* c : fade->transform()->children())
    if (c->gameObject()->name == "Tree" && std::abs(c->position().x) < 25 && c->position().z < 20)
      tree = c->gameObject();
  ASSERT_TRUE(tree);
  Renderer* r = tree->GetComponentInChildren<Renderer>();
  ASSERT_TRUE(r);
  // Fading swaps the shared material for another one instead of editing it, so remembering this
  // one is enough to tell later that the very same material has come back.
  const auto solid = r->sharedMaterial();
  // The camera looks down from the south: stand just north of the tree,
  // where its canopy hides the avatar.
  avatar()->RespawnCharacter(tree->transform()->position() + Vector3(0, 0, 2.0f));
  StepSeconds(1.5f);
  EXPECT_TRUE(fade->IsFaded(tree));
  EXPECT_NE(r->sharedMaterial(), solid);
  EXPECT_LT(r->sharedMaterial()->color().a, 0.5f);
  // Six units east and six south puts the avatar on the camera's side of the tree, so the trunk
  // and canopy no longer lie between them.
  avatar()->RespawnCharacter(tree->transform()->position() + Vector3(6, 0, -6));
  StepSeconds(1.5f);
  EXPECT_FALSE(fade->IsFaded(tree));
  EXPECT_EQ(r->sharedMaterial(), solid);
}

// Each obstacle keeps its judgement while the camera, the avatar and it stand
// still. After every kind of change the fader must fade exactly what a fresh
// one fades, looking at the scene for the first time.
TEST_F(VisualsTest, KeptOccluderJudgementsFollowEveryKindOfChange) {
  BootPlaying();
  auto faders = FindObjectsOfType<OccluderFade>();
  ASSERT_FALSE(faders.empty());
  OccluderFade* kept = faders[0];
  std::vector<GameObject*> trees;
  for (Transform* c : kept->transform()->children())
    if (c->gameObject()->name == "Tree" && std::abs(c->position().x) < 25 && c->position().z < 20)
      trees.push_back(c->gameObject());
  // Two trees are needed: the first hides the avatar and is moved, scaled and hidden, while the
  // second is brought into the view and later taken off the map.
  ASSERT_GE(trees.size(), 2u);
  GameObject* tree = trees[0];
  GameObject* other = trees[1];
  // Computed once, before a tree moves, so it stays a fixed point in the world. With the tree at z
  // = 0 it is z = 2, and the second tree, placed 3 units south of it, lands at z = -1, between the
  // camera and the avatar.
  const Vector3 behind = tree->transform()->position() + Vector3(0, 0, 2.0f);
  // The steps build on one another and must run in this order: each starts from the scene the
  // previous one left, and several undo an earlier one, such as the move of +5 followed by -5. The
  // step that changes nothing checks that a kept judgement also survives being left alone.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"the avatar behind a tree", [&] { avatar()->RespawnCharacter(behind); }},
      {"nothing", [] {}},
      {"the tree steps aside",
       [&] { tree->transform()->SetPosition(tree->transform()->position() + Vector3(5, 0, 0)); }},
      {"the tree comes back",
       [&] { tree->transform()->SetPosition(tree->transform()->position() - Vector3(5, 0, 0)); }},
      {"the tree shrinks", [&] { tree->transform()->SetLocalScale(Vector3::one() * 0.1f); }},
      {"the tree grows back", [&] { tree->transform()->SetLocalScale(Vector3::one()); }},
      {"another tree moved into the view", [&] { other->transform()->SetPosition(behind - Vector3(0, 0, 3.0f)); }},
      // Hidden while the view moves, it must be judged afresh when it shows again.
      {"the tree hidden", [&] { tree->SetActive(false); }},
      {"the avatar walks away while it is hidden",
       [&] { avatar()->RespawnCharacter(tree->transform()->position() + Vector3(6, 0, -6)); }},
      {"the tree shown again", [&] { tree->SetActive(true); }},
      {"the avatar comes back", [&] { avatar()->RespawnCharacter(behind); }},
      {"the map's object moved",
       [&] { kept->transform()->SetPosition(kept->transform()->position() + Vector3(0.5f, 0, 0)); }},
      {"a tree taken off the map", [&] { other->transform()->SetParent(nullptr); }},
      {"and put back first",
       [&] {
         other->transform()->SetParent(kept->transform());
         // Being put first shifts the other children along by one, so a judgement remembered by
         // position in the list instead of by object would now belong to the wrong obstacle.
         other->transform()->SetAsFirstSibling();
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    StepSeconds(1.5f);  // the camera settles: the view then stands still
    // The fresh fader sits on the same object and therefore looks at the same children. Its
    // LateUpdate is called by hand so that it judges this very view, with no frame in between in
    // which the scene could change.
    auto* fresh = kept->gameObject()->AddComponent<OccluderFade>();
    fresh->LateUpdate();
    int faded = 0;
    for (Transform* c : kept->transform()->children()) {
      EXPECT_EQ(kept->IsFaded(c->gameObject()), fresh->IsFaded(c->gameObject()))
          << what << ": " << c->gameObject()->name;
      faded += fresh->IsFaded(c->gameObject()) ? 1 : 0;
    }
    // Without this check the comparison could pass with nothing faded on either side. It is made
    // for the first step only, since later ones may rightly leave the avatar in plain sight.
    if (std::string(what) == "the avatar behind a tree") {
      EXPECT_GT(faded, 0) << "the fixture must hide the avatar";
    }
    // The fresh fader must be gone before the next change; otherwise it would no longer be looking
    // for the first time, and two faders would be working on the same trees.
    fresh->SetEnabled(false);
    DestroyImmediate(fresh);
  }
}

TEST_F(VisualsTest, ArenaCameraBlendsInForAFightAndBackWhenItGoes) {
  BootPlaying();
  VirtualCamera* follow = brain()->ActiveVirtualCamera();
  ASSERT_TRUE(follow);
  // Half a unit from the avatar is close enough for the two to touch, which is what starts the
  // fight. The loop below allows ten frames for it.
  Monster* enemy = Wild(6, 3, avatar()->transform()->position() + Vector3{0, 0, 0.5f});
  BattleSystem* battle = BattleSystem::Instance();
  for (int i = 0; i < 10 && battle->state == BattleSystem::State::None; ++i) Step();
  ASSERT_NE(battle->state, BattleSystem::State::None) << "the collision starts a fight";
  auto* zone = dynamic_cast<WildBattleZone*>(battle->battleZone.get());
  ASSERT_TRUE(zone && zone->_vcam);
  // Two frames are enough for the brain to pick the new rig but far too few to finish the blend,
  // so IsBlending can still be seen here. The later hand-overs use the same short wait.
  Step(2);
  EXPECT_EQ(brain()->ActiveVirtualCamera(), zone->_vcam.get());
  EXPECT_TRUE(brain()->IsBlending()) << "the view moves over, it does not cut";
  StepSeconds(1.5f);
  EXPECT_FALSE(brain()->IsBlending());
  EXPECT_LT(Vector3::Distance(camera()->transform()->position(), zone->_vcam->statePosition()), 0.01f);
  const Vector3 vp = camera()->WorldToViewportPoint(enemy->transform()->position());
  // The depth must be tested too: a point behind the camera can also project to x and y between 0
  // and 1.
  EXPECT_TRUE(vp.z > 0 && vp.x > 0 && vp.x < 1 && vp.y > 0 && vp.y < 1) << "the enemy is in the arena view";

  // The capture rig, once the enemy is down, takes over and hands back; the
  // capture puts it on the enemy, under the zone.
  Ref<GameObject> capture(Instantiate(*content::visuals::CaptureCamTemplate(), enemy->transform()->position(),
                                      Quaternion::identity(), zone->transform()));
  Step(2);
  ASSERT_TRUE(brain()->ActiveVirtualCamera());
  EXPECT_EQ(brain()->ActiveVirtualCamera()->priority, content::visuals::kCapturePriority);
  EXPECT_TRUE(brain()->IsBlending());
  StepSeconds(1);
  const Vector3 close = camera()->WorldToViewportPoint(enemy->transform()->position());
  EXPECT_TRUE(close.z > 0 && close.x > 0.2f && close.x < 0.8f && close.y > 0.1f && close.y < 0.9f)
      << "the capture view frames the enemy " << close.x << "," << close.y << "," << close.z;
  EXPECT_LT(Vector3::Distance(camera()->transform()->position(), enemy->transform()->position()),
            Vector3::Distance(zone->_vcam->statePosition(), enemy->transform()->position()))
      << "closer than the arena view";
  // The capture rig is destroyed at once rather than at the end of a frame, so the following steps
  // already run without it and the brain falls back to the arena camera, which is still active.
  DestroyImmediate(capture.get());
  Step(2);
  EXPECT_EQ(brain()->ActiveVirtualCamera(), zone->_vcam.get());
  EXPECT_TRUE(brain()->IsBlending());

  // The zone switches its camera off when the fight is over.
  zone->_vcam->gameObject()->SetActive(false);
  Step(2);
  EXPECT_EQ(brain()->ActiveVirtualCamera(), follow);
  EXPECT_TRUE(brain()->IsBlending()) << "and the view blends back to the follow rig";
}

TEST_F(VisualsTest, EverySpeciesModelIsDrawnInItsOwnShapeAndColours) {
  // This test uses a world of its own and never boots the game, so the species prefabs have to be
  // registered by hand before they can be loaded.
  World world;
  content::RegisterSpecies();
  std::set<std::vector<float>> shapes;
  const auto& species = content::Species();
  for (std::size_t id = 0; id < species.size(); ++id) {
    const std::string name = "Monster" + std::to_string(id);
    GameObject* m = Instantiate(*Resources::Load<Prefab>("Monster/" + name), Vector3{0, 0, 5}, Quaternion::identity());
    ASSERT_GE(m->transform()->childCount(), 2) << name;
    auto* mesh = m->transform()->GetChild(0)->GetComponent<MeshFilter>();
    ASSERT_TRUE(mesh && mesh->sharedMesh()) << name << ": child 0 is the visible body";
    const Mesh& body = *mesh->sharedMesh();
    std::string why;
    ASSERT_TRUE(body.IsValid(&why)) << name << ": " << why;
    EXPECT_GT(body.triangleCount(), 200) << name;
    EXPECT_LT(body.triangleCount(), 5000) << name << " stays cheap for phones";
    // Extents are half sizes, so the centre minus the extent is the lowest point: a centre at 0.5
    // with an extent of 0.5 gives 0, standing exactly on the ground.
    const float bottom = body.bounds().center.y - body.bounds().extents.y;
    EXPECT_TRUE(bottom > -0.05f && bottom < 0.45f) << name << " stands on its feet or hovers just above ground";
    EXPECT_TRUE(m->transform()->GetChild(1)->GetComponent<BlobShadow>()) << name << ": child 1 is its shadow";
    // Its own colour covers much of the surface, so species read apart by colour.
    const Color want = species[id].body;
    float near = 0, total = 0;
    const auto& p = body.vertices();
    const auto& idx = body.triangles();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
      // The cross product's length is twice the triangle's area. The factor does not matter,
      // because both sums carry it and only their ratio is checked. The triangle's first vertex
      // stands for the colour of the whole face.
      const float area = Vector3::Cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]).magnitude();
      const Color c = body.colors()[idx[t]];
      total += area;
      // The three channel differences are added up: 0.05 off in each gives 0.15 and counts as the
      // species' colour, while 0.2, 0.1 and 0.1 give 0.4 and do not.
      if (std::fabs(c.r - want.r) + std::fabs(c.g - want.g) + std::fabs(c.b - want.b) < 0.3f) near += area;
    }
    EXPECT_GT(near, 0.25f * total) << name;
    const Vector3 e = body.bounds().extents * species[id].size;
    // The set drops exact duplicates, so its final size equals the species count only if no two
    // entries agree in scaled extents and vertex count. One mesh used at two sizes therefore
    // counts as two shapes.
    shapes.insert({e.x, e.y, e.z, static_cast<float>(body.vertexCount())});
    DestroyImmediate(m);
  }
  EXPECT_EQ(shapes.size(), species.size()) << "no two species share a silhouette";
}

TEST_F(VisualsTest, AnAttackLungesAndLeavesASwooshOnlyWhileItLasts) {
  Boot();
  GameObject* m = Instantiate(*Resources::Load<Prefab>("Monster/Monster2"), Vector3{0, 0, 5}, Quaternion::identity());
  auto* pose = m->GetComponent<content::visuals::CreaturePose>();
  ASSERT_TRUE(pose && pose->swoosh && pose->body);
  Step(30);
  EXPECT_EQ(pose->swoosh->positionCount(), 0) << "no trail while idle";
  m->GetComponent<Animator>()->SetTrigger("attack");
  float reach = 0;
  int most = 0;
  // The peaks are gathered on every frame of the clip, at 60 steps a second, because the lunge
  // comes and goes within it and a single look at the end could miss it.
  for (int i = 0; i < static_cast<int>(content::kAttackClipLength * 60); ++i) {
    Step();
    reach = std::max(reach, pose->body->localPosition().z);
    most = std::max(most, pose->swoosh->positionCount());
  }
  EXPECT_GT(reach, 0.2f) << "the body lunges forward";
  EXPECT_GE(most, 3) << "and draws a swoosh";
  StepSeconds(1);
  EXPECT_FALSE(pose->swoosh->emitting);
  EXPECT_EQ(pose->swoosh->positionCount(), 0) << "which fades once the attack is over";
}

TEST_F(VisualsTest, TintReachesOnlyTheMonsterItIsGivenTo) {
  BootPlaying();
  const Vector3 a = avatar()->transform()->position();
  // Both monsters are of the same species and level, so a tint written to something they share
  // would show up on the right one too.
  Monster* left = Wild(4, 3, a + Vector3{-1.5f, 0, 3});
  Monster* right = Wild(4, 3, a + Vector3{1.5f, 0, 3});
  Step(1);
  auto* tint = left->visuel()->GetComponent<ColorChanger>();
  ASSERT_TRUE(tint) << "species models carry a ColorChanger";
  tint->ChangeColorRec(Color::red(), 0, 0);
  Step(1);
  const auto leftDraws = DrawsUnder(left->gameObject()), rightDraws = DrawsUnder(right->gameObject());
  // An empty list would let the loops below pass without comparing anything.
  ASSERT_FALSE(leftDraws.empty());
  ASSERT_FALSE(rightDraws.empty());
  for (const DrawItem& d : leftDraws) EXPECT_EQ(d.color, Color::red()) << "every part of the tinted one";
  for (const DrawItem& d : rightDraws)
    EXPECT_EQ(d.color, Color::white()) << "the same species elsewhere keeps its look";
}

TEST_F(VisualsTest, AvatarSwingsItsLegsOnlyWhileWalking) {
  BootPlaying();
  Transform* leg = avatar()->transform()->Find("Model")->Find("LegL");
  ASSERT_TRUE(leg);
  // Returns the largest angle from the rest rotation over the given frames. A swinging leg passes
  // through rest on its way, so a single sample could read near zero in mid-walk.
  auto swing = [&](int frames) {
    float most = 0;
    for (int i = 0; i < frames; ++i) {
      Step();
      most = std::max(most, Quaternion::Angle(leg->localRotation(), Quaternion::identity()));
    }
    return most;
  };
  EXPECT_LT(swing(30), 2.0f) << "standing";
  ASSERT_TRUE(avatar()->nav()->SetDestination(kField + Vector3{10, 0, 0}));
  EXPECT_GT(swing(60), 20.0f) << "walking";
  swing(180);  // arrives and settles
  EXPECT_LT(swing(30), 2.0f) << "standing again";
}

// A world that draws nothing skips the pose drivers; once it draws again the
// first frame shows the very pose of a world that drew all along.
TEST_F(VisualsTest, PosesSkippedWhileNothingDrawsResumeExactlyOnTheFirstDrawnFrame) {
  struct Part {
    Vector3 pos, scale;
    Quaternion rot;
  };
  // Flattens the hierarchy with a stack. The order depends only on the shape of the tree, so index
  // i names the same part in two walks of it, and index 0 is the root. Local values are taken,
  // which keeps the limbs independent of where the body stands.
  auto parts = [](Transform* root) {
    std::vector<Part> out;
    std::vector<Transform*> todo{root};
    while (!todo.empty()) {
      Transform* t = todo.back();
      todo.pop_back();
      out.push_back({t->localPosition(), t->localScale(), t->localRotation()});
      for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
    }
    return out;
  };
  // Boots afresh and plays one fixed script of 10, 25 and 1 frames, dark or drawn. Both runs must
  // step the same number of frames, or their poses would differ for reasons of timing.
  auto run = [&](bool dark) {
    BootPlaying();
    world().Module<RenderModule>().renderingEnabled = !dark;
    GameObject* m = Instantiate(*Resources::Load<Prefab>("Monster/Monster2"),
                                avatar()->transform()->position() + Vector3{0, 0, 4}, Quaternion::identity());
    m->GetComponent<content::visuals::CreaturePose>()->phase = 0.3f;  // not left to the object's id
    Transform* model = avatar()->transform()->Find("Model");
    const std::vector<Part> restAvatar = parts(model), restMonster = parts(m->transform());
    Step(10);
    EXPECT_TRUE(avatar()->nav()->SetDestination(kField + Vector3{10, 0, 0}));
    m->GetComponent<Animator>()->SetTrigger("attack");
    Step(25);  // mid-stride and mid-lunge
    if (dark) {
      const std::vector<Part> a = parts(model), b = parts(m->transform());
      // Counting starts at 1 to leave the root out. The avatar is checked by the rotation of its
      // limbs and the monster by the position of its parts, against the poses noted before the
      // walk and the attack began.
      for (std::size_t i = 1; i < a.size(); ++i) EXPECT_EQ(a[i].rot, restAvatar[i].rot) << "limb " << i << " posed";
      for (std::size_t i = 1; i < b.size(); ++i) EXPECT_EQ(b[i].pos, restMonster[i].pos) << "body " << i << " posed";
      // Rendering is switched on before the last Step, so exactly one drawn frame separates the
      // dark stretch from the comparison.
      world().Module<RenderModule>().renderingEnabled = true;
    }
    Step();
    std::vector<Part> all = parts(model), more = parts(m->transform());
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const std::vector<Part> drawn = run(false), resumed = run(true);
  ASSERT_EQ(drawn.size(), resumed.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // Equality is exact, without a tolerance: the pose must follow from the current state alone,
    // not from what earlier drawn frames added up.
    EXPECT_EQ(drawn[i].pos, resumed[i].pos) << i;
    EXPECT_EQ(drawn[i].rot, resumed[i].rot) << i;
    EXPECT_EQ(drawn[i].scale, resumed[i].scale) << i;
  }
}

TEST_F(VisualsTest, ButtonsAreThumbSizedAndSettingsShowsAGear) {
  Boot();
  Step(2);
  Game* g = NVBehaviour::GAME.get();
  for (Button* b : {g->menuHome->bSetting.get(), g->menuGame->bSetting.get()}) {
    ASSERT_TRUE(b);
    Image* icon = nullptr;
    // The button's own object may carry an Image as its background, so only images on other
    // objects below it count as the icon.
    for (Image* img : b->gameObject()->GetComponentsInChildren<Image>(true))
      if (img->gameObject() != b->gameObject()) icon = img;
    ASSERT_TRUE(icon) << "the settings button shows a picture";
    EXPECT_EQ(icon->sprite, content::kit::GearSprite());
  }
  // Reference pixels: a finger covers about 100 of the 1248 across.
  for (Button* b : FindObjectsOfType<Button>(true)) {
    // The shorter side decides, so a wide but flat button fails as well. Inactive buttons are
    // included, which covers menus that are closed at this moment.
    const Rect r = RectTransform::Of(b->gameObject())->rect();
    EXPECT_GE(std::min(r.width, r.height), 100.0f) << b->gameObject()->name << " is too small to hit";
  }
}

TEST_F(VisualsTest, MapDressingKeepsOffPathsAndBlocksNothing) {
  Boot();
  StepSeconds(3);
  auto* loader = NVBehaviour::GAME->nvSceneManager.get();
  for (int n = 0; n < content::maps::kMapCount; ++n) {
    const std::string name = content::maps::MapName(n);
    // The first map is already in place after the boot, so only the later ones are loaded.
    if (n > 0) {
      loader->LoadScene(name, nullptr);
      StepSeconds(4);
    }
    GameObject* details = GameObject::Find("GroundDetails");
    ASSERT_TRUE(details) << name;
    EXPECT_FALSE(details->GetComponentInChildren<Collider>(true)) << name;
    EXPECT_FALSE(details->transform()->parent()->GetComponentInChildren<Collider>(true)) << name << ": looks only";
    const Mesh& mesh = *details->GetComponent<MeshFilter>()->sharedMesh();
    EXPECT_GT(mesh.triangleCount(), 100) << name;
    int onPaths = 0;
    // The encounter area is left out, as details may grow there. It is recognised by its minX
    // alone, so that value has to stay different from those of the other areas.
    for (const Vector3& v : mesh.vertices())
      for (const content::maps::Area& k : content::maps::KeepClearAreas())
        if (k.minX != content::maps::kEncounterArea.minX && k.Contains(v.x, v.z)) ++onPaths;
    EXPECT_EQ(onPaths, 0) << name << ": paths, passages and arrival points stay bare";
  }
}

TEST(VisualSpritesTest, GearPanelAndDiscHaveTheirShapes) {
  // Pixels are stored row by row with four bytes each, alpha last: (64, 64) in a picture 128 wide
  // is byte (64 * 128 + 64) * 4 + 3 = 33027. EnsurePixels has to come before the read.
  auto alpha = [](const Sprite& s, int x, int y) {
    s.EnsurePixels();
    return s.pixels[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3];
  };
  auto gear = content::visuals::Gear(128, 8);
  EXPECT_EQ(alpha(*gear, 64, 64), 0) << "the axle hole";
  EXPECT_EQ(alpha(*gear, 64 + 36, 64), 255) << "the wheel";
  EXPECT_EQ(alpha(*gear, 1, 1), 0) << "the corner";
  // Round the rim the teeth come and go: eight of each.
  int changes = 0;
  bool prev = alpha(*gear, 64 + 54, 64) > 127;
  // Walks a circle of radius 54 in 720 half-degree steps and ends where it began, so the change
  // across the starting angle is counted too. Eight teeth with eight gaps give 2 * 8 = 16 changes.
  for (int i = 1; i <= 720; ++i) {
    const float a = i * Mathf::PI / 360.0f;
    const bool on = alpha(*gear, 64 + static_cast<int>(std::lround(54 * std::cos(a))),
                          64 + static_cast<int>(std::lround(54 * std::sin(a)))) > 127;
    changes += on != prev;
    prev = on;
  }
  EXPECT_EQ(changes, 16);

  auto panel = content::visuals::RoundedPanel(40);
  EXPECT_EQ(alpha(*panel, 0, 0), 0) << "round corners";
  EXPECT_EQ(alpha(*panel, panel->width / 2, panel->height / 2), 255);
  EXPECT_EQ(alpha(*panel, panel->width / 2, 0), 255) << "straight edges";
  for (float b : panel->border) EXPECT_GE(b, 40.0f) << "the corners are inside the nine-slice border";

  auto star = content::visuals::Star(128), outline = content::visuals::Star(128, 12);
  EXPECT_EQ(alpha(*star, 64, 68), 255);
  // The same pixel near the middle is solid in the filled star and empty in the one drawn with a
  // line width of 12, which tells the two variants apart.
  EXPECT_EQ(alpha(*outline, 64, 68), 0) << "an empty star is only its outline";
  EXPECT_EQ(alpha(*star, 64, 12), 255) << "a point up";
  EXPECT_EQ(alpha(*star, 64, 120), 0) << "a notch between the lower points";

  auto ring = content::visuals::Disc(64, 8);
  // With a ring 8 pixels wide the centre at (32, 32) stays empty, while (32, 2), two pixels in
  // from the edge, lies within the band.
  EXPECT_EQ(alpha(*ring, 32, 32), 0);
  EXPECT_EQ(alpha(*ring, 32, 2), 255);
}

}  // namespace

// The looks and the statistics are two tables; they meet by species name.
TEST(SpeciesLooks, EverySpeciesHasItsOwnShapeAndEveryShapeASpecies) {
  std::set<std::string> species, shaped;
  for (const content::SpeciesDef& s : content::Species()) species.insert(s.name);
  for (const content::visuals::NamedShape& n : content::visuals::NamedShapes()) {
    // insert reports false in second when the name is already there, which is how a species listed
    // twice among the shapes is caught. This loop checks shapes against species and the last one
    // species against shapes; both are needed for a one-to-one match.
    EXPECT_TRUE(shaped.insert(n.species).second) << n.species << " has two shapes";
    EXPECT_TRUE(species.count(n.species)) << "the shape " << n.species << " names no species";
  }
  for (const std::string& name : species) EXPECT_TRUE(shaped.count(name)) << name << " has no shape of its own";
}
