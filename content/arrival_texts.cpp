// What the player reads on the way to a map and on arrival: the loading
// screen names the map, and a banner gives its name and wild levels.
#include "content/content.h"
#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/flow/game.h"
#include "game/flow/map_banner.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/screen_layout.h"

namespace cf::content {

namespace {
const char* kTitles[] = {"Sunny Meadow", "Whispering Forest", "Pebble Shore", "Frost Peaks", "Old Town"};
}

std::string MapTitleOf(const std::string& scene) {
  for (int i = 0; i < static_cast<int>(std::size(kTitles)); ++i)
    if (scene == "Map" + std::to_string(i)) return kTitles[i];
  return "";
}

void BuildArrivalTexts(Game* game, NvSceneManager* loader) {
  using namespace kit;
  CF_FAIL_NULL(game);
  MapTitleSource() = MapTitleOf;
  if (loader && loader->loadingScreen) {
    Text* t = Label("MapName", loader->loadingScreen->transform(), "", 80, {1100, 160}, {0.5f, 0.4f}, {}, kPaper);
    t->raycastTarget = false;
    auto* lt = t->gameObject()->AddComponent<LoadingTitle>();
    lt->text = Ref<Text>(t);
  }
  CF_FAIL_NULL(game->menuGame);
  // Under the in-game screen, inside the safe area, below the top edge.
  RectTransform* area = Container("MapBanner", game->menuGame->transform());
  area->gameObject()->AddComponent<SafeArea>();
  auto* banner = area->gameObject()->AddComponent<MapBanner>();
  Image* card = Card("Banner", area->transform(), {900, 260}, Color(0.13f, 0.15f, 0.22f, 0.85f));
  RectTransform* rt = RectTransform::Of(card->gameObject());
  rt->SetAnchors({0.5f, 1}, {0.5f, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetAnchoredPosition({0, -240});
  card->raycastTarget = false;
  Text* title = Label("Title", card->transform(), "", 80, {860, 120}, {0.5f, 0.68f}, {}, kPaper);
  Text* levels = Label("Levels", card->transform(), "", 56, {860, 90}, {0.5f, 0.27f}, {}, kAccent);
  title->raycastTarget = levels->raycastTarget = false;
  banner->title = Ref<Text>(title);
  banner->levels = Ref<Text>(levels);
  card->gameObject()->SetActive(false);
}

}  // namespace cf::content
