// The collection screens of the in-game screen: the team and storage menu
// with its candy button, the evolution screen and its stage, the register
// with its detail view and preview stage, and the two HUD buttons that open
// them. Sizes are in the 1248 x 2688 reference: on a 320 px wide phone a slot
// is about 87 x 108 px and the smallest text about 15 px.
#include "content/collection_menus.h"

#include <set>

#include "content/content.h"
#include "content/ui_kit.h"
#include "content/visuals/sprites.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/flow/menus.h"
#include "game/monsters/button_monster_dex.h"
#include "game/monsters/evolution_system.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/monsters/monster_level_ui.h"
#include "game/monsters/preview_monster.h"
#include "game/monsters/view_monster_ui.h"
#include "game/services/i18n_manager.h"
#include "game/ui/button_capsule_monster.h"
#include "game/ui/button_menu.h"
#include "game/ui/candy_pex_ui.h"
#include "game/monsters/collection_stats.h"
#include "game/ui/menu_inventory.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf::content {

namespace {
using namespace kit;

constexpr Vector2 kSlot{340, 420};
constexpr Vector2 kDexCell{220, 220};
// The menus' bottom row (Back, the candy) hangs by its middle this far above
// the foot (0.062 of the reference height): a short screen keeps it whole.
constexpr float kFootRow = 0.062f * 2688;
// Titles hang the same way from the top (0.045 of the reference height down).
constexpr float kTitleRow = 0.045f * 2688;
// Scroll views end this far above the foot: clear of the bottom row's tallest
// button (the candy, 240 high) on every screen.
constexpr float kBandFoot = 0.13f * 2688;
static_assert(kBandFoot > kFootRow + 240 / 2.0f);
constexpr Color kMenuBack{0.16f, 0.22f, 0.33f, 1};
constexpr Color kWell{0.11f, 0.15f, 0.24f, 1};
constexpr Color kEvolveColor{0.36f, 0.78f, 0.35f, 1};
constexpr Color kSuperColor{0.66f, 0.42f, 0.95f, 1};
constexpr Color kCandyColor{1.0f, 0.55f, 0.78f, 1};
// Stages sit far below the maps, beyond the main camera's far plane, and
// their cameras see only a few units.
constexpr Vector3 kEvolutionStage{0, -2000, 0};
constexpr Vector3 kPreviewStage{0, -2600, 0};

Image* Bar(const std::string& name, Transform* parent, Vector2 size, Vector2 anchor, Color fillColor, Image** fill) {
  Image* back = ui::CreateImage(name, parent, size, {}, Color(0, 0, 0, 0.35f));
  Place(RectTransform::Of(back->gameObject()), anchor, size);
  back->raycastTarget = false;
  Image* f = ui::CreateImage("Fill", back->transform(), size, {}, fillColor);
  RectTransform::Of(f->gameObject())->Stretch();
  f->type = Image::Type::Filled;
  f->fillMethod = Image::FillMethod::Horizontal;
  f->raycastTarget = false;
  *fill = f;
  return back;
}

// The candy: a pink sweet with a shine, its colour in the picture itself
// (the button tints its icon white).
std::shared_ptr<Sprite> CandySprite() {
  static std::shared_ptr<Sprite> s = [] {
    auto sprite = visuals::Disc(128);
    sprite->ThenPaint([](Sprite& painted) {
      const int w = painted.width, h = painted.height;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::uint8_t* p = &painted.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
          const float dx = (x - w * 0.36f) / w, dy = (y - h * 0.34f) / h;
          const bool shine = dx * dx + dy * dy < 0.012f;
          const Color c = shine ? Color(1, 0.93f, 0.97f, 1) : kCandyColor;
          p[0] = static_cast<std::uint8_t>(p[0] * c.r);
          p[1] = static_cast<std::uint8_t>(p[1] * c.g);
          p[2] = static_cast<std::uint8_t>(p[2] * c.b);
        }
    });
    sprite->name = "Candy";
    return sprite;
  }();
  return s;
}

void NoHits(GameObject* go) {
  for (Graphic* g : go->GetComponentsInChildren<Graphic>(true)) g->raycastTarget = false;
}

// One slot: icon, level and experience, the evolution gauges and buttons.
void BuildCapsule(GameObject& root) {
  RectTransform* rt = RectTransform::Of(&root) ? RectTransform::Of(&root) : root.AddComponent<RectTransform>();
  rt->SetSizeDelta(kSlot);
  Image* face = root.AddComponent<Image>();
  face->sprite = CardSprite();
  face->type = Image::Type::Sliced;
  face->color = kPaper;
  auto* slot = root.AddComponent<ButtonCapsuleMonster>();
  slot->image = Ref<Image>(face);

  Image* icon = ui::CreateImage("Icon", root.transform(), {250, 250});
  Place(RectTransform::Of(icon->gameObject()), {0.5f, 0.62f}, {250, 250});
  icon->raycastTarget = false;
  slot->iconMonster = Ref<Image>(icon);

  GameObject* levelObj = ui::CreateUIObject("Level", root.transform());
  Place(RectTransform::Of(levelObj), {0.5f, 0.17f}, {320, 120});
  auto* level = levelObj->AddComponent<MonsterLevelUI>();
  Text* lv = Label("LevelText", levelObj->transform(), "", 70, {150, 90}, {0.26f, 0.6f}, {}, kInk);
  lv->fontStyle = FontStyle::Bold;
  Label("Lv", levelObj->transform(), Tr("level"), 44, {80, 70}, {0.07f, 0.6f}, {}, kInk);
  level->tMonsterLVl = Ref<Text>(lv);
  Image* xpFill = nullptr;
  Bar("Xp", levelObj->transform(), {300, 22}, {0.5f, 0.08f}, Color::FromHex(0x4aa3ff), &xpFill);
  level->iFillMonsterLevel = Ref<Image>(xpFill);
  slot->_monsterLevelUI = Ref<MonsterLevelUI>(level);

  Image* evoFill = nullptr;
  Image* evoGauge = Bar("EvolveGauge", levelObj->transform(), {150, 34}, {0.76f, 0.6f}, kEvolveColor, &evoFill);
  slot->evolveJauge = Ref<GameObject>(evoGauge->gameObject());
  slot->imageEvolve = Ref<Image>(evoFill);
  Image* seFill = nullptr;
  Image* seGauge = Bar("SuperEvolveGauge", levelObj->transform(), {150, 34}, {0.76f, 0.6f}, kSuperColor, &seFill);
  slot->superEvolveJauge = Ref<GameObject>(seGauge->gameObject());
  slot->imageSuperEvolve = Ref<Image>(seFill);

  // The evolve buttons lie over the icon's lower half: a thumb finds them.
  Button* evolve =
      LabelButton("Evolve", root.transform(), Tr("evolve"), {300, kMinTouch}, {0.5f, 0.42f}, {}, kEvolveColor);
  Image* ad = ui::CreateImage("Ad", evolve->transform(), {74, 54}, {}, kAccent);
  Place(RectTransform::Of(ad->gameObject()), {0.92f, 0.92f}, {74, 54});
  ad->raycastTarget = false;
  Label("AdText", ad->transform(), Tr("ad_short"), 34, {74, 54}, {0.5f, 0.5f}, {}, kInk)->fontStyle = FontStyle::Bold;
  slot->evolveButton = Ref<Button>(evolve);
  slot->rewardEvolve = Ref<Image>(ad);
  Button* super = LabelButton("SuperEvolve", root.transform(), Tr("super_evolve"), {300, kMinTouch}, {0.5f, 0.42f}, {},
                              kSuperColor);
  slot->bSuperEvolve = Ref<Button>(super);
  Image* mark = ui::CreateImage("SuperMark", root.transform(), {90, 90}, {}, kSuperColor);
  Place(RectTransform::Of(mark->gameObject()), {0.86f, 0.9f}, {90, 90});
  static const auto star = visuals::Star(96);
  mark->sprite = star;
  mark->raycastTarget = false;
  slot->iSuperEvolve = Ref<GameObject>(mark->gameObject());
  for (GameObject* hidden :
       {evoGauge->gameObject(), seGauge->gameObject(), evolve->gameObject(), super->gameObject(), mark->gameObject()})
    hidden->SetActive(false);
}

PrefabRef CapsuleTemplate() {
  static PrefabRef p = MakePrefab("CapsuleMonster", [](GameObject& root) { BuildCapsule(root); });
  return p;
}

// A vertical scroll view filling `area`; returns the content its children go in.
RectTransform* ScrollView(const std::string& name, RectTransform* area, ScrollRect** out, Scrollbar** barOut) {
  Image* well = ui::CreateImage(name, area->transform(), {0, 0}, {}, kWell);
  well->sprite = CardSprite();
  well->type = Image::Type::Sliced;
  RectTransform* view = RectTransform::Of(well->gameObject());
  view->Stretch({0, 0}, {110, 0});
  view->gameObject()->AddComponent<RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  GameObject* contentObj = ui::CreateUIObject("Content", view->transform());
  RectTransform* content = RectTransform::Of(contentObj);
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 0});
  content->SetAnchoredPosition({0, 0});
  auto* fitter = contentObj->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = Ref<RectTransform>(content);
  scroll->viewport = Ref<RectTransform>(view);

  // A wide bar at the right edge: a thumb can hold it and slide the list.
  Image* track = ui::CreateImage(name + "Bar", area->transform(), {0, 0}, {}, Color(0, 0, 0, 0.3f));
  track->sprite = CardSprite();
  track->type = Image::Type::Sliced;
  RectTransform* trt = RectTransform::Of(track->gameObject());
  trt->SetAnchors({1, 0}, {1, 1});
  trt->SetPivot({1, 0.5f});
  trt->SetSizeDelta({90, 0});
  trt->SetAnchoredPosition({0, 0});
  auto* bar = track->gameObject()->AddComponent<Scrollbar>();
  bar->direction = Scrollbar::Direction::BottomToTop;
  Image* handle = ui::CreateImage("Handle", track->transform(), {0, 0}, {}, kPaper);
  handle->sprite = CardSprite();
  handle->type = Image::Type::Sliced;
  RectTransform::Of(handle->gameObject())->Stretch();
  bar->handleRect = Ref<RectTransform>(RectTransform::Of(handle->gameObject()));
  bar->targetGraphic = Ref<Graphic>(handle);
  scroll->verticalScrollbar = Ref<Scrollbar>(bar);
  *out = scroll;
  if (barOut) *barOut = bar;
  return content;
}

// A band across the menu from `left` to `right` (shares of the width), held
// `fromTop` below the top and `fromFoot` above the foot (reference units, as
// the rows around it): on a wide screen, short in reference units, the band
// gives up height rather than running under the title or the bottom row.
RectTransform* Area(const std::string& name, Transform* parent, float left, float right, float fromTop,
                    float fromFoot) {
  GameObject* go = ui::CreateUIObject(name, parent);
  RectTransform* rt = RectTransform::Of(go);
  rt->SetAnchors({left, 0}, {right, 1});
  rt->SetOffsetMin({0, fromFoot});
  rt->SetOffsetMax({0, -fromTop});
  return rt;
}

// A full-screen panel that waits one screen below the view, where Display
// slides it up from.
RectTransform* SlidingMenu(const std::string& name, Transform* parent, Color color) {
  Image* panel = Panel(name, parent, color);
  RectTransform* rt = RectTransform::Of(panel->gameObject());
  rt->SetAnchoredPosition({0, -2688});
  return rt;
}

MenuInventory* BuildInventory(MenuGame* menuGame) {
  RectTransform* root = SlidingMenu("MenuInventory", menuGame->transform(), kMenuBack);
  auto* menu = root->gameObject()->AddComponent<MenuInventory>();
  // A drop that lands beside every slot is only logged.
  root->gameObject()->AddComponent<CandyPexOnDropUI>();
  Label("Title", root->transform(), Tr("team"), 96, {1100, 130}, {0.5f, 1}, {0, -kTitleRow}, kPaper)->fontStyle =
      FontStyle::Bold;

  GameObject* team = ui::CreateUIObject("GroupTeam", root->transform());
  Place(RectTransform::Of(team), {0.5f, 1}, {1160, 440}, {0, -0.165f * 2688});
  auto* row = team->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 36;
  row->childAlignment = TextAnchor::MiddleCenter;
  row->childForceExpandWidth = false;
  row->childForceExpandHeight = false;
  menu->_groupTeam = Ref<RectTransform>(RectTransform::Of(team));

  Label("StorageTitle", root->transform(), Tr("storage"), 72, {1100, 100}, {0.5f, 1}, {0, -0.3f * 2688}, kPaper);
  RectTransform* storageArea = Area("Storage", root->transform(), 0.03f, 0.97f, 0.32f * 2688, kBandFoot);
  ScrollRect* scroll = nullptr;
  RectTransform* content = ScrollView("StorageView", storageArea, &scroll, nullptr);
  auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = kSlot;
  grid->spacing = {16, 30};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  grid->childAlignment = TextAnchor::UpperCenter;
  grid->padding.top = 24;
  grid->padding.bottom = 24;
  menu->_groupBackpack = Ref<RectTransform>(content);
  menu->_scrollBackpack = Ref<ScrollRect>(scroll);
  menu->_prefCapsule = CapsuleTemplate();
  menu->storageColumns = grid->constraintCount;
  menu->storageRowHeight = kSlot.y + grid->spacing.y;
  menu->storageTopPadding = static_cast<float>(grid->padding.top);

  // The candy button, bottom left, with its count on a purple badge.
  Button* candyButton = LabelButton("Candy", root->transform(), "", {240, 240}, {0.14f, 0}, {0, kFootRow}, kPaper);
  auto* candy = candyButton->gameObject()->AddComponent<CandyPexUI>();
  candy->image = Ref<Image>(candyButton->GetComponent<Image>());
  Image* candyIcon = ui::CreateImage("Icon", candyButton->transform(), {160, 160});
  candyIcon->sprite = CandySprite();
  candyIcon->raycastTarget = false;
  candy->iconCandyPex = Ref<Image>(candyIcon);
  Image* badge = ui::CreateImage("Badge", candyButton->transform(), {120, 90}, {}, Color(154 / 255.0f, 0, 1, 1));
  Place(RectTransform::Of(badge->gameObject()), {0.9f, 0.9f}, {120, 90});
  badge->sprite = CardSprite();
  badge->type = Image::Type::Sliced;
  badge->raycastTarget = false;
  candy->iconNBCandyPex = Ref<Image>(badge);
  Text* count = Label("Count", badge->transform(), "0", 60, {120, 90}, {0.5f, 0.5f}, {}, kPaper);
  count->fontStyle = FontStyle::Bold;
  candy->text = Ref<Text>(count);
  menu->_candy = Ref<CandyPexUI>(candy);
  Label("CandyHint", root->transform(), Tr("candy_hint"), 44, {520, 70}, {0.42f, 0}, {0, kFootRow}, kPaper);

  menu->bBack = Ref<Button>(LabelButton("Back", root->transform(), Tr("back"), {380, 200}, {0.83f, 0}, {0, kFootRow}));

  // The ghosts go last, over everything, and let every hit through.
  GameObject* ghost = Instantiate(*CapsuleTemplate(), root->transform());
  ghost->name = "DragGhost";
  NoHits(ghost);
  auto* ghostSlot = ghost->GetComponent<ButtonCapsuleMonster>();
  ghostSlot->indexArray = -1;
  ghost->SetActive(false);
  menu->fakeViewCap = Ref<ButtonCapsuleMonster>(ghostSlot);
  Image* candyGhost = ui::CreateImage("CandyGhost", root->transform(), {170, 170});
  candyGhost->sprite = CandySprite();
  Place(RectTransform::Of(candyGhost->gameObject()), {0.14f, 0}, {170, 170}, {0, kFootRow});
  NoHits(candyGhost->gameObject());
  candyGhost->gameObject()->SetActive(false);
  candy->fakeView = Ref<GameObject>(candyGhost->gameObject());

  root->gameObject()->SetActive(false);
  menuGame->menuInventory = Ref<MenuInventory>(menu);
  return menu;
}

ParticleSystem* StageSparkles(Transform* parent, const char* name, Color a, Color b, bool burst) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition({0, 0.8f, 0});
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->SetSharedMaterial(Material::Create(ShaderKind::Additive, Color::white(), name));
  ps->main.playOnAwake = false;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->main.startSize = MinMaxFloat(0.12f, 0.3f);
  ps->main.startColor = MinMaxColor(a, b);
  ps->shape.shapeType = ParticleShapeType::Sphere;
  ps->colorOverLifetime.enabled = true;
  ps->sizeOverLifetime.enabled = true;
  if (burst) {
    ps->main.loop = false;
    ps->main.duration = 0.4f;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {ParticleBurst{0, 60, 1, 0.01f}};
    ps->main.startLifetime = MinMaxFloat(0.6f, 1.1f);
    ps->main.startSpeed = MinMaxFloat(3.0f, 6.0f);
    ps->shape.radius = 0.3f;
  } else {
    ps->main.loop = true;
    ps->main.duration = 1.0f;
    ps->emission.rateOverTime = 45;
    ps->main.startLifetime = MinMaxFloat(0.7f, 1.2f);
    ps->main.startSpeed = MinMaxFloat(0.4f, 1.2f);
    ps->main.gravityModifier = -0.3f;
    ps->shape.radius = 1.2f;
  }
  return ps;
}

// A stage: a pivot the camera circles with, a spawn point, a camera that sees
// only the stage and clears its part of the screen to `background`.
GameObject* Stage(const char* name, Vector3 at, Rect viewport, Color background, GameObject** pivot,
                  GameObject** spawn) {
  GameObject* stage = GameObject::Create(name);
  stage->transform()->SetPosition(at);
  *spawn = GameObject::Create("SpawnMonster");
  (*spawn)->transform()->SetParent(stage->transform(), false);
  *pivot = GameObject::Create("PivotCam");
  (*pivot)->transform()->SetParent(stage->transform(), false);
  GameObject* camObj = GameObject::Create("StageCamera");
  camObj->transform()->SetParent((*pivot)->transform(), false);
  camObj->transform()->SetLocalPosition({0, 2.4f, -5.2f});
  camObj->transform()->LookAt(at + Vector3(0, 0.9f, 0));
  auto* cam = camObj->AddComponent<Camera>();
  cam->depth = 5;
  cam->farClipPlane = 40;
  cam->fieldOfView = 45;
  cam->backgroundColor = background;
  cam->rect = viewport;
  return stage;
}

EvolutionSystem* BuildEvolution(MenuGame* menuGame, Player* player) {
  // The screen itself is a clear layer over the stage: a title and a catch-all
  // that keeps touches from the map while the cinematic plays.
  Image* blocker = Panel("EvolutionSystem", menuGame->transform(), Color(0, 0, 0, 0));
  auto* evo = blocker->gameObject()->AddComponent<EvolutionSystem>();
  Label("Title", blocker->transform(), Tr("evolution_title"), 110, {1100, 160}, {0.5f, 0.86f}, {}, kPaper)->fontStyle =
      FontStyle::Bold;
  GameObject *pivot = nullptr, *spawn = nullptr;
  GameObject* stage = Stage("EvolutionStage", kEvolutionStage, {0, 0, 1, 1}, Color::FromHex(0x2a1d4a), &pivot, &spawn);
  evo->_stage = Ref<GameObject>(stage);
  evo->_menuInventory = Ref<AMenu>(menuGame->menuInventory.get());
  evo->_pivotCam = Ref<GameObject>(pivot);
  evo->_spawnMonster = Ref<GameObject>(spawn);
  evo->_fxEvolution = Ref<ParticleSystem>(
      StageSparkles(stage->transform(), "FxEvolution", Color::FromHex(0xfff3a0), Color::FromHex(0x9ad8ff), false));
  evo->_fxDone = Ref<ParticleSystem>(
      StageSparkles(stage->transform(), "FxDone", Color::FromHex(0xffffff), Color::FromHex(0xffd54a), true));
  stage->SetActive(false);
  blocker->gameObject()->SetActive(false);
  player->evolutionSystem = Ref<EvolutionSystem>(evo);
  return evo;
}

PrefabRef DexButtonTemplate() {
  static PrefabRef p = MakePrefab("ButtonMonsterDex", [](GameObject& root) {
    RectTransform* rt = RectTransform::Of(&root) ? RectTransform::Of(&root) : root.AddComponent<RectTransform>();
    rt->SetSizeDelta(kDexCell);
    Image* face = root.AddComponent<Image>();
    face->sprite = CardSprite();
    face->type = Image::Type::Sliced;
    face->color = Color(0.5f, 0.5f, 0.5f, 1);
    root.AddComponent<Button>()->targetGraphic = Ref<Graphic>(face);
    auto* b = root.AddComponent<ButtonMonsterDex>();
    Image* ring = ui::CreateImage("Circle", root.transform(), {186, 186}, {}, Color(0, 0, 0, 1));
    ring->sprite = visuals::Disc(128, 10);
    ring->raycastTarget = false;
    Image* icon = ui::CreateImage("Icon", ring->transform(), {150, 150}, {}, Color(0, 0, 0, 1));
    icon->raycastTarget = false;
    // The ring's second child: the mark of a species not met yet.
    Text* unknown = Label("Unknown", ring->transform(), "?", 110, {120, 120}, {0.5f, 0.5f}, {}, kPaper);
    unknown->fontStyle = FontStyle::Bold;
    b->iCircle = Ref<Image>(ring);
    b->iIconMonster = Ref<Image>(icon);
  });
  return p;
}

PrefabRef ArrowTemplate() {
  static PrefabRef p = MakePrefab("DexArrow", [](GameObject& root) {
    RectTransform* rt = RectTransform::Of(&root) ? RectTransform::Of(&root) : root.AddComponent<RectTransform>();
    rt->SetSizeDelta({300, 250});
    Label("Level", root.transform(), Tr("evolves_at") + " 0", 52, {300, 80}, {0.5f, 0.75f}, {}, kPaper);
    Label("Arrow", root.transform(), "->", 110, {300, 130}, {0.5f, 0.35f}, {}, kAccent)->fontStyle = FontStyle::Bold;
  });
  return p;
}

MenuMonsterDex* BuildDex(MenuGame* menuGame) {
  // The root is clear: the grid panel and the detail view carry their own
  // backgrounds, and the detail view leaves a window for the preview stage.
  Image* root = Panel("MenuMonsterDex", menuGame->transform(), Color(0, 0, 0, 0));
  RectTransform::Of(root->gameObject())->SetAnchoredPosition({0, -2688});
  auto* dex = root->gameObject()->AddComponent<MenuMonsterDex>();

  Image* stock = Panel("Stock", root->transform(), kMenuBack);
  Label("Title", stock->transform(), Tr("register"), 96, {1100, 130}, {0.5f, 1}, {0, -kTitleRow}, kPaper)->fontStyle =
      FontStyle::Bold;
  RectTransform* gridArea = Area("Grid", stock->transform(), 0.04f, 0.96f, 0.1f * 2688, kBandFoot);
  ScrollRect* scroll = nullptr;
  Scrollbar* bar = nullptr;
  RectTransform* content = ScrollView("DexView", gridArea, &scroll, &bar);
  auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = kDexCell;
  grid->spacing = {20, 24};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 4;
  grid->childAlignment = TextAnchor::UpperCenter;
  grid->padding.top = 26;
  grid->padding.bottom = 26;
  dex->_stock = Ref<GameObject>(stock->gameObject());
  dex->_group = Ref<GameObject>(content->gameObject());
  dex->_scrollBar = Ref<Scrollbar>(bar);
  dex->_prefButtonMonsterDex = DexButtonTemplate();

  // The detail view: the preview shows through its upper half.
  GameObject* viewObj = ui::CreateUIObject("ViewMonsterUI", root->transform());
  RectTransform::Of(viewObj)->Stretch();
  RectTransform::Of(viewObj)->SetAnchoredPosition({1248 * 1.5f, 0});
  auto* view = viewObj->AddComponent<ViewMonsterUI>();
  Image* lower = ui::CreateImage("Card", viewObj->transform(), {0, 0}, {}, kMenuBack);
  RectTransform* lrt = RectTransform::Of(lower->gameObject());
  lrt->SetAnchors({0, 0}, {1, 0.42f});
  lrt->SetOffsetMin({0, 0});
  lrt->SetOffsetMax({0, 0});
  Image* upper = ui::CreateImage("Frame", viewObj->transform(), {0, 0}, {}, kMenuBack);
  RectTransform* urt = RectTransform::Of(upper->gameObject());
  urt->SetAnchors({0, 0.92f}, {1, 1});
  urt->SetOffsetMin({0, 0});
  urt->SetOffsetMax({0, 0});
  GameObject* step = ui::CreateUIObject("Evolution", lower->transform());
  Place(RectTransform::Of(step), {0.5f, 0.6f}, {1100, 300});
  auto* stepRow = step->AddComponent<HorizontalLayoutGroup>();
  stepRow->spacing = 20;
  stepRow->childAlignment = TextAnchor::MiddleCenter;
  stepRow->childForceExpandWidth = false;
  stepRow->childForceExpandHeight = false;
  view->_group = Ref<GameObject>(step);
  view->_arrow = ArrowTemplate();
  Text* none = Label("NotEvolve", lower->transform(), Tr("no_evolution"), 64, {1100, 140}, {0.5f, 0.6f}, {}, kPaper);
  view->_notEvolveText = Ref<GameObject>(none->gameObject());
  viewObj->SetActive(false);
  dex->_viewMonsterUI = Ref<ViewMonsterUI>(view);

  dex->bBack = Ref<Button>(LabelButton("Back", root->transform(), Tr("back"), {380, 200}, {0.83f, 0}, {0, kFootRow}));

  // The preview stage draws into the window the detail view leaves open.
  GameObject *pivot = nullptr, *spawn = nullptr;
  GameObject* stage =
      Stage("PreviewMonster", kPreviewStage, {0, 0.42f, 1, 0.5f}, Color::FromHex(0x30466b), &pivot, &spawn);
  auto* preview = stage->AddComponent<PreviewMonster>();
  preview->_pivotCam = Ref<GameObject>(pivot);
  preview->_spawnMonster = Ref<GameObject>(spawn);
  preview->_menuInventory = Ref<AMenu>(menuGame->menuInventory.get());
  stage->SetActive(false);
  menuGame->previewMonster = Ref<PreviewMonster>(preview);

  stock->gameObject()->SetActive(false);
  root->gameObject()->SetActive(false);
  menuGame->menuMonsterDex = Ref<MenuMonsterDex>(dex);
  return dex;
}

// Hung from the column's top at fromTop canvas units, like the badges button
// above: spaced in units, the column's buttons never overlap on a short screen.
void HudButton(const std::string& name, const std::string& label, MainHUD* hud, float fromTop, AMenu* menu,
               Ref<Button>* out) {
  Transform* column = hud->leftHUD ? hud->leftHUD->transform() : hud->transform();
  Button* b = LabelButton(name, column, label, {kMinTouch, kMinTouch}, {0.5f, 1.0f}, {0, fromTop}, kPaper);
  auto* opener = b->gameObject()->AddComponent<ButtonMenu>();
  opener->button = Ref<Button>(b);
  opener->linkedMenu = Ref<AMenu>(menu);
  if (out) *out = Ref<Button>(b);
}
}  // namespace

void BuildCollectionMenus(Game* game, Player* player) {
  MenuGame* menuGame = game ? game->menuGame.get() : nullptr;
  if (!menuGame || !player) return;
  MenuInventory* inventory = BuildInventory(menuGame);
  BuildEvolution(menuGame, player);
  MenuMonsterDex* dex = BuildDex(menuGame);
  if (MainHUD* hud = menuGame->mainHUD.get()) {
    // Under the badges button at the top of the column.
    Ref<Button> team;
    HudButton("Team", Tr("team"), hud, -330, inventory, &team);
    menuGame->bInventory = team;
    HudButton("Register", Tr("dex_short"), hud, -530, dex, nullptr);
  }
}

}  // namespace cf::content

namespace cf::content {

void AddCollectionSummary(World& world, Json& j) {
  const CollectionStats& stats = CollectionStats::Of(world);
  j["evolutions"] = stats.evolutions;
  j["candies_used"] = stats.candiesUsed;
  Player* p = NVBehaviour::PLAYER.get();
  std::set<int> discovered;
  Json roster = Json::array();
  if (p) {
    discovered.insert(p->dataHistoriqueMonster().begin(), p->dataHistoriqueMonster().end());
    for (const DataMonster& d : p->dataMonster()) roster.push_back(Json::array({d.monsterID, d.monsterLvl}));
  }
  j["species_discovered"] = static_cast<int>(discovered.size());
  j["roster"] = std::move(roster);
  Json followers = Json::array();
  if (p && p->character)
    for (const Ref<Monster>& m : p->character->allyMonster())
      if (m) followers.push_back(m->id());
  j["follower_ids"] = std::move(followers);
  MenuGame* mg = NVBehaviour::GAME && NVBehaviour::GAME->menuGame ? NVBehaviour::GAME->menuGame.get() : nullptr;
  MenuInventory* menu = mg ? mg->menuInventory.get() : nullptr;
  if (!menu || !menu->gameObject()->activeInHierarchy()) return;
  Json slots = Json::array();
  for (ButtonCapsuleMonster* slot : menu->Slots()) {
    if (!ui::CanTap(world, slot->gameObject())) continue;
    const Vector2 at = ui::ScreenCenter(slot->gameObject());
    slots.push_back({{"index", slot->indexArray}, {"id", slot->id}, {"x", at.x}, {"y", at.y}});
  }
  j["team_menu"] = std::move(slots);
}

}  // namespace cf::content
