// The main scene: the services, the avatar's owner, the camera and every menu.
#include "content/content.h"
#include "content/species.h"
#include "engine/core/engine.h"
#include "game/framework/data_manager.h"
#include "game/framework/game.h"
#include "game/framework/menu_home.h"
#include "game/framework/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/resources_manager.h"
#include "game/items/badge_data_manager.h"
#include "game/items/inventory_items.h"
#include "game/services/nv_rate_popup.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf::content {

namespace {
GameObject* Make(const char* name, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent, false);
  return go;
}
}  // namespace

void BuildMainScene(Scene&) {
  GameObject* data = Make("DataManager");
  auto* dm = data->AddComponent<DataManager>();
  dm->inventoryItems = Ref<InventoryItems>(data->AddComponent<InventoryItems>());
  dm->badgeDataManager = Ref<BadgeDataManager>(data->AddComponent<BadgeDataManager>());

  auto* rm = Make("ResourcesManager")->AddComponent<ResourcesManager>();
  rm->numberMonster = ResourcesManager::CountMonsterModels();
  rm->numberMonsterIcon = ResourcesManager::CountMonsterIcons();

  GameObject* camObj = Make("Main Camera");
  camObj->tag = "MainCamera";
  camObj->AddComponent<Cam>();

  GameObject* playerObj = Make("Player");
  auto* player = playerObj->AddComponent<Player>();
  player->_prefMonster = Resources::Load<Prefab>(kMonsterBodyPath);
  player->character = Ref<Character>(Make("Character", playerObj->transform())->AddComponent<Character>());

  GameObject* gameObj = Make("Game");
  auto* game = gameObj->AddComponent<Game>();
  auto* loader = gameObj->AddComponent<NvSceneManager>();
  game->nvSceneManager = Ref<NvSceneManager>(loader);

  GameObject* canvas = Make("Canvas", gameObj->transform());
  auto* home = Make("MenuHome", canvas->transform())->AddComponent<MenuHome>();
  GameObject* start = Make("MenuStart", home->transform());
  start->SetActive(false);
  home->menuStart = Ref<MenuStart>(start->AddComponent<MenuStart>());
  game->menuHome = Ref<MenuHome>(home);
  game->menuGame = Ref<MenuGame>(Make("MenuGame", canvas->transform())->AddComponent<MenuGame>());
  game->menuWin = Ref<MenuWin>(Make("MenuWin", canvas->transform())->AddComponent<MenuWin>());
  game->menuLose = Ref<MenuLose>(Make("MenuLose", canvas->transform())->AddComponent<MenuLose>());
  for (AMenu* m : std::initializer_list<AMenu*>{game->menuGame.get(), game->menuWin.get(), game->menuLose.get()})
    m->gameObject()->SetActive(false);

  GameObject* loading = Make("LoadingScreen", canvas->transform());
  loader->loadingScreen = Ref<LoadingScreen>(loading->AddComponent<LoadingScreen>());

  GameObject* rate = Make("RatePopup", canvas->transform());
  game->ratePopup = Ref<NVRatePopup>(rate->AddComponent<NVRatePopup>());
  GameObject* stars = Make("Stars", rate->transform());
  GameObject* improve = Make("Improvement", rate->transform());
  game->ratePopup->_starsWindow = Ref<GameObject>(stars);
  game->ratePopup->_improvementWindow = Ref<GameObject>(improve);
  rate->SetActive(false);
}

}  // namespace cf::content
