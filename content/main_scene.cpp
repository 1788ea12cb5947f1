// The main scene: the services, the avatar's owner, the camera and every menu.
#include "content/battle_zones.h"
#include "content/capture_content.h"
#include "content/content.h"
#include "content/economy.h"
#include "content/potion.h"
#include "content/store_warning.h"
#include "content/trainers.h"
#include "content/ui_kit.h"
#include "content/visuals/home_look.h"
#include "content/visuals/scene_look.h"
#include "content/visuals/sprites.h"
#include "engine/render/camera.h"
#include "game/world/main_hud.h"
#include "game/flow/menu_start.h"
#include "engine/ui/rect_transform.h"
#include "game/services/i18n_manager.h"
#include "content/species.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/resources_manager.h"
#include "game/framework/badge_data_manager.h"
#include "game/framework/inventory_items.h"
#include "game/services/nv_rate_popup.h"
#include "game/world/character.h"
#include "game/world/ui_joystick.h"
#include "game/world/player.h"

namespace cf::content {

namespace {
// With no parent given, the object is left unparented, as the services, camera, player and game
// objects below are.
GameObject* Make(const char* name, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent, false);
  return go;
}
}  // namespace

namespace {

// The starter choice on a first launch: three picture buttons in a row.
MenuStart* BuildStarterChoice(MenuHome* home) {
  using namespace kit;
  // Builds the whole choice but leaves it switched off; BuildHomeMenu stores the returned pointer
  // in MenuHome, through which it can be reached later.
  auto* start = Container("MenuStart", home->transform())->gameObject()->AddComponent<MenuStart>();
  Label("Prompt", start->transform(), Tr("choose_starter"), 80, {1100, 140}, {0.5f, 0.6f});
  GameObject* group = ui::CreateUIObject("Starters", start->transform());
  Place(RectTransform::Of(group), {0.5f, 0.45f}, {1100, 340});
  auto* row = group->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 40;
  row->childAlignment = TextAnchor::MiddleCenter;
  start->_group = Ref<GameObject>(group);
  // One entry for each button the loop below makes, so another starter means changing both this
  // list and the loop's count. The loading screen shows the icons with these same three numbers.
  start->_listStarter = {0, 2, 4};
  for (int i = 0; i < 3; ++i) {
    Button* b =
        LabelButton("Starter" + std::to_string(i), group->transform(), "", {320, 320}, {0.5f, 0.5f}, {}, kPaper);
    auto* sb = b->gameObject()->AddComponent<StarterButton>();
    // Made without a picture: only the reference goes to the StarterButton. It ignores touches so
    // that a tap on the icon reaches the button beneath it.
    Image* icon = ui::CreateImage("Icon", b->transform(), {260, 260});
    icon->raycastTarget = false;
    sb->_iconMonster = Ref<Image>(icon);
    start->_listButtons.emplace_back(sb);
  }
  start->gameObject()->SetActive(false);
  return start;
}

// Home: title, play (hidden at scale 0 until a starter is chosen on a first
// launch), settings, and the starter choice.
void BuildHomeMenu(Game* game, Transform* root) {
  using namespace kit;
  // The buttons are made and stored in MenuHome here, but no click handler is attached in this
  // function.
  auto* home = Container("MenuHome", root)->gameObject()->AddComponent<MenuHome>();
  visuals::DressHome(home->transform());
  home->bPlay = Ref<Button>(LabelButton("Play", home->transform(), Tr("play"), {640, 240}, {0.5f, 0.2f}));
  home->bPlay->transform()->SetLocalScale(Vector3::zero());
  home->bSetting = Ref<Button>(
      IconButton("Settings", home->transform(), GearSprite(), {kMinTouch, kMinTouch}, {1, 1}, {-140, -130}));
  home->menuStart = Ref<MenuStart>(BuildStarterChoice(home));
  BuildHomeTeam(home);
  game->menuHome = Ref<MenuHome>(home);
}

// The HUD's two columns sit on the screen edges and slide out while walking.
MainHUD* BuildMainHud(MenuGame* inGame) {
  using namespace kit;
  auto* hud = Container("MainHUD", inGame->transform())->gameObject()->AddComponent<MainHUD>();
  // side is 0 for left and 1 for right, and serves as both anchor and pivot, so the column lies
  // flush with its edge and extends inward. The anchors run from 0.5 to 1.0 in height, which makes
  // it fill the upper half of the HUD, while the 190 is its fixed width.
  auto column = [&](const char* name, float side) {
    RectTransform* c = Container(name, hud->transform());
    c->SetAnchors({side, 0.5f}, {side, 1.0f});
    c->SetPivot({side, 0.5f});
    c->SetSizeDelta({190, 0});
    c->SetAnchoredPosition({0, 0});
    return c;
  };
  hud->leftHUD = Ref<RectTransform>(column("LeftHUD", 0));
  hud->rightHUD = Ref<RectTransform>(column("RightHUD", 1));
  return hud;
}

// In game: settings; the joystick, HUD and sub-menus hang here too.
MenuGame* BuildGameMenu(Game* game, Transform* root) {
  using namespace kit;
  auto* inGame = Container("MenuGame", root)->gameObject()->AddComponent<MenuGame>();
  inGame->uiJoystick = Ref<UiJoystick>(BuildJoystick(inGame->transform()));
  // Must come before the settings button, which hangs on the right column that BuildMainHud
  // creates.
  MainHUD* hud = BuildMainHud(inGame);
  inGame->mainHUD = Ref<MainHUD>(hud);
  inGame->bSetting = Ref<Button>(IconButton("Settings", hud->rightHUD->transform(), GearSprite(),
                                            {kMinTouch, kMinTouch}, {0.5f, 1.0f}, {0, -130}));
  // Starts fully transparent and inactive, and takes no touches, so it does not block the controls
  // under it when it is switched on for a fade.
  Image* black = Panel("BlackTransition", inGame->transform(), Color(0, 0, 0, 0));
  black->raycastTarget = false;
  black->gameObject()->SetActive(false);
  inGame->blackTransition = Ref<Image>(black);
  game->menuGame = Ref<MenuGame>(inGame);
  BuildBattleMenu(inGame);
  BuildCaptureMenu(inGame);
  BuildBadgeMenu(inGame);
  return inGame;
}

// Returns the menu as well as storing it in game, because BuildMenus switches it off together with
// the other in-game screens.
MenuWin* BuildWinMenu(Game* game, Transform* root) {
  using namespace kit;
  auto* win = Panel("MenuWin", root, kShade)->gameObject()->AddComponent<MenuWin>();
  // The title keeps to the top fifth: the fighters' level badges show around the middle.
  Label("Title", win->transform(), Tr("win"), 140, {1100, 240}, {0.5f, 0.8f}, {}, kPaper);
  win->bNext = Ref<Button>(LabelButton("Next", win->transform(), Tr("next"), {600, 220}, {0.5f, 0.3f}, {}, kGreen));
  game->menuWin = Ref<MenuWin>(win);
  return win;
}

// The same layout as the win menu, with retry where next would be. The title stays at 0.8 here
// too, which leaves the middle free for the fighters.
MenuLose* BuildLoseMenu(Game* game, Transform* root) {
  using namespace kit;
  auto* lose = Panel("MenuLose", root, kShade)->gameObject()->AddComponent<MenuLose>();
  Label("Title", lose->transform(), Tr("lose"), 140, {1100, 240}, {0.5f, 0.8f}, {}, kPaper);
  lose->bRetry = Ref<Button>(LabelButton("Retry", lose->transform(), Tr("retry"), {600, 220}, {0.5f, 0.3f}));
  game->menuLose = Ref<MenuLose>(lose);
  return lose;
}

// The loading screen covers everything while a map swaps.
void BuildLoadingScreen(NvSceneManager* loader, Transform* top) {
  using namespace kit;
  auto* loading = Panel("LoadingScreen", top, Color::FromHex(0x1d2b3a))->gameObject()->AddComponent<LoadingScreen>();
  // The screen fades every picture and text under it (the map's name joins
  // it in BuildArrivalTexts).
  for (int i = 0; i < 3; ++i) {
    // (i - 1) * 260 puts the icons at -260, 0 and 260; as each is 220 wide, gaps of 40 remain
    // between them.
    Image* icon = ui::CreateImage("Icon" + std::to_string(i), loading->transform(), {220, 220}, {(i - 1) * 260.0f, 0});
    // i * 2 loads MonsterIcon0, MonsterIcon2 and MonsterIcon4.
    icon->sprite = Resources::Load<Sprite>(ResourcesManager::PATH_MONSTER_ICON + "MonsterIcon" + std::to_string(i * 2));
    icon->raycastTarget = false;
  }
  loader->loadingScreen = Ref<LoadingScreen>(loading);
}

// The rate popup, above the game: five stars, then a request for what to improve.
void BuildRatePopup(Game* game, Transform* top) {
  using namespace kit;
  // Two cards share one shade: the stars and the request for improvements. Both are left active
  // here and only the whole popup is switched off, so which card shows is up to NVRatePopup, which
  // gets a reference to each.
  auto* rate = Panel("RatePopup", top, kShade)->gameObject()->AddComponent<NVRatePopup>();
  Image* stars = Card("Stars", rate->transform(), {1100, 760});
  // Static, so the two star pictures are drawn once and reused if the scene is built again.
  static const auto fullStar = visuals::Star(128), emptyStar = visuals::Star(128, 12);
  Label("Question", stars->transform(), Tr("rate_title"), 70, {760, 160}, {0.47f, 0.8f});
  for (int i = 0; i < 5; ++i) {
    // (i - 2) * 196 gives -392, -196, 0, 196 and 392, a row centred on the card. The stars are
    // added from left to right, so the index in _bStars plus one is the rating a star stands for.
    Button* b = LabelButton("Star" + std::to_string(i), stars->transform(), "", {kMinTouch, kMinTouch}, {0.5f, 0.45f},
                            {(i - 2) * 196.0f, 0}, kAccent);
    // The star itself is the button's picture; the popup fills and empties it.
    Image* face = b->GetComponent<Image>();
    face->sprite = emptyStar;
    face->type = Image::Type::Simple;
    rate->_bStars.push_back({Ref<Image>(face), Ref<Button>(b)});
  }
  rate->_iStar = fullStar;
  rate->_iEmptyStar = emptyStar;
  rate->_bStarClose =
      Ref<Button>(LabelButton("Close", stars->transform(), "X", {kMinTouch, kMinTouch}, {0.91f, 0.87f}, {}, kPaper));
  Image* improve = Card("Improvement", rate->transform(), {1000, 700});
  Label("Ask", improve->transform(), Tr("rate_improve"), 70, {900, 160}, {0.5f, 0.7f});
  rate->_bImprovementSubmit =
      Ref<Button>(LabelButton("Submit", improve->transform(), Tr("submit"), {500, 180}, {0.5f, 0.25f}));
  rate->_starsWindow = Ref<GameObject>(stars->gameObject());
  rate->_improvementWindow = Ref<GameObject>(improve->gameObject());
  rate->gameObject()->SetActive(false);
  game->ratePopup = Ref<NVRatePopup>(rate);
}

}  // namespace

// The top-level screens and the popups, on one portrait canvas.
void BuildMenus(Game* game, NvSceneManager* loader) {
  // The builders below fill the menu references in game, and several later calls work from those
  // references alone, so the order of the calls matters.
  Canvas* canvas = ui::CreateCanvas("Canvas", 0, game->transform());
  Transform* root = canvas->transform();
  BuildHomeMenu(game, root);
  MenuGame* inGame = BuildGameMenu(game, root);
  MenuWin* win = BuildWinMenu(game, root);
  MenuLose* lose = BuildLoseMenu(game, root);
  // Home is not in this list: it stays active as the first screen, while these three wait to be
  // opened.
  for (AMenu* m : std::initializer_list<AMenu*>{inGame, win, lose}) m->gameObject()->SetActive(false);

  // The 10 places this canvas above the menus, which are on 0, so that the loading screen and the
  // popups cover them.
  Canvas* top = ui::CreateCanvas("LoadingCanvas", 10, game->transform());
  AddStoreWarning(top->transform());
  BuildLoadingScreen(loader, top->transform());
  BuildRatePopup(game, top->transform());
  BuildEconomy(game);
  // Receives only game, so it runs once the menus it can find through game have been built.
  FitMenusToScreen(game);
  // Has to follow BuildLoadingScreen, because the map's name is added under the loading screen
  // held by loader.
  BuildArrivalTexts(game, loader);
}

// Builds the services first, then the camera and player, and the menus last, since those need
// game, loader and player. The Scene argument is not used; objects are made through
// GameObject::Create, which is not given a scene.
void BuildMainScene(Scene&) {
  GameObject* data = Make("DataManager");
  auto* dm = data->AddComponent<DataManager>();
  dm->inventoryItems = Ref<InventoryItems>(data->AddComponent<InventoryItems>());
  dm->badgeDataManager = Ref<BadgeDataManager>(data->AddComponent<BadgeDataManager>());

  auto* rm = Make("ResourcesManager")->AddComponent<ResourcesManager>();
  // Counted when the scene is built, so the numbers follow the models and icons that are there and
  // need no constant to be kept in step.
  rm->numberMonster = ResourcesManager::CountMonsterModels();
  rm->numberMonsterIcon = ResourcesManager::CountMonsterIcons();

  GameObject* camObj = Make("Main Camera");
  camObj->tag = "MainCamera";
  camObj->AddComponent<Cam>()->nvCamera = Ref<Camera>(visuals::SetUpMainCamera(*camObj));
  camObj->AddComponent<AudioListener>();
  visuals::AddSun();

  GameObject* playerObj = Make("Player");
  auto* player = playerObj->AddComponent<Player>();
  // The same body prefab the map spawners use, so a change to it shows on the player's monsters
  // and on wild ones.
  player->_prefMonster = Resources::Load<Prefab>(kMonsterBodyPath);
  // The template must carry its Character on the root object: the lines below use
  // player->character without a null check.
  player->character = Ref<Character>(Instantiate(*AvatarTemplate(), playerObj->transform())->GetComponent<Character>());
  // No ground exists before the first map: the avatar's agent waits switched
  // off, and the map it arrives on switches it on (Map).
  if (auto* nav = player->character->GetComponent<NavMeshAgent>()) nav->SetEnabled(false);
  AddPotionThrower(player->character.get());
  // The follow rig is added only if the avatar has a child named CameraTarget. Renaming that child
  // leaves the camera without a rig, and nothing here reports it.
  if (Transform* avatar = player->character->transform(); Transform* target = avatar->Find("CameraTarget"))
    visuals::AddFollowRig(target);
  AddBattleSystem();

  GameObject* gameObj = Make("Game");
  auto* game = gameObj->AddComponent<Game>();
  auto* loader = gameObj->AddComponent<NvSceneManager>();
  game->nvSceneManager = Ref<NvSceneManager>(loader);

  // Comes before the two calls below, which take game and rely on the menus it already holds.
  BuildMenus(game, loader);
  BuildCollectionMenus(game, player);
  KeepMenusInSafeArea(game, player);
}

}  // namespace cf::content
