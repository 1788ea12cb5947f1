// Coins, the store, the trade menu and the quality level, built into the main scene.
#include "content/economy.h"

#include "content/sounds.h"
#include "content/ui_kit.h"
#include "content/visuals/sprites.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui.h"
#include "game/framework/coin_module.h"
#include "game/framework/dev_keys.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/framework/manager_quality_setting.h"
#include "game/flow/menu_home.h"
#include "game/flow/menus.h"
#include "game/items/store.h"
#include "game/items/trader.h"
#include "game/items/ui_trade.h"
#include "game/services/i18n_manager.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"
#include "game/world/player.h"

namespace cf::content {

using namespace kit;

namespace {
constexpr Color kGold{1.0f, 0.8f, 0.2f, 1};
constexpr float kMusicVolume = 0.5f;

class CoinsOnWin : public Component {
 public:
  void OnEnable() override { CoinModule::AddCoins(kCoinsPerWin); }
};

// Starts the theme once music is allowed: at start, or when the settings
// switch turns it on for the first time in a session that began silent.
class MusicStarter : public Component {
 public:
  void Update() override {
    SoundManager* s = Sounds();
    if (!s || s->GetMusicAudiosource() || !s->CanMusic()) return;
    s->PlayMusic(kMainTheme, kMusicVolume);
  }
};

std::shared_ptr<Sprite> CoinSprite() {
  static std::shared_ptr<Sprite> s = visuals::Disc(96, 0);
  return s;
}

// A coin picture and a number beside it, hanging from anchor.
Text* CoinCounter(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset, Transform** pulse) {
  Image* back = Card(name, parent, {330, 120}, Color(0, 0, 0, 0.35f));
  Place(back->rectTransform(), anchor, {330, 120}, offset);
  back->raycastTarget = false;
  Image* coin = ui::CreateImage("Coin", back->transform(), {84, 84}, {-105, 0}, kGold);
  coin->sprite = CoinSprite();
  coin->raycastTarget = false;
  Text* t = Label("Count", back->transform(), "0", 70, {210, 110}, {0.5f, 0.5f}, {45, 0}, kPaper);
  t->fontStyle = FontStyle::Bold;
  if (pulse) *pulse = back->transform();
  return t;
}

// One entry of the store's list.
constexpr float kStoreRow = 560;

// A share of the screen's height between the title and Back (1560 units on
// the reference screen, shorter than the list so the last entry peeks in):
// on a short screen (a tablet) the list never lies over Back.
constexpr float kListBottom = 0.21f, kListTop = 0.79f;
void BetweenTitleAndBack(RectTransform* rt, float width, float x) {
  rt->SetAnchors({0.5f, kListBottom}, {0.5f, kListTop});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({width, 0});
  rt->SetAnchoredPosition({x, 0});
}

// The scroll view's content is the list the entries go in.
ScrollRect* BuildStoreViewport(MenuShop* shop, std::size_t entryCount) {
  Image* view = ui::CreateImage("Viewport", shop->transform(), {1100, 0}, {}, Color(1, 1, 1, 0.06f));
  BetweenTitleAndBack(view->rectTransform(), 1100, 0);
  view->gameObject()->AddComponent<RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  scroll->inertia = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  GameObject* list = ui::CreateUIObject("Content", view->transform());
  auto* lrt = RectTransform::Of(list);
  lrt->SetAnchors({0, 1}, {1, 1});
  lrt->SetPivot({0.5f, 1});
  lrt->SetSizeDelta({0, kStoreRow * static_cast<float>(entryCount) + 40});
  scroll->content = Ref<RectTransform>(lrt);
  return scroll;
}

void BuildStoreScrollbar(MenuShop* shop, ScrollRect* scroll) {
  Image* track = ui::CreateImage("Scrollbar", shop->transform(), {24, 0}, {}, Color(1, 1, 1, 0.15f));
  BetweenTitleAndBack(track->rectTransform(), 24, 575);
  auto* bar = track->gameObject()->AddComponent<Scrollbar>();
  bar->direction = Scrollbar::Direction::BottomToTop;
  GameObject* slide = ui::CreateUIObject("Slide", track->transform());
  RectTransform::Of(slide)->Stretch();
  Image* handle = ui::CreateImage("Handle", slide->transform(), {0, 0}, {}, Color(1, 1, 1, 0.5f));
  handle->rectTransform()->Stretch();
  bar->handleRect = Ref<RectTransform>(handle->rectTransform());
  scroll->verticalScrollbar = Ref<Scrollbar>(bar);
  shop->verticalScrollBar = Ref<Scrollbar>(bar);
}

// A card for entry i: a monster or an item, its title, text and take button.
void AddStoreEntry(Transform* list, const StoreEntrySpec& e, std::size_t i) {
  Image* card = Card("Entry_" + e.key, list, {1020, kStoreRow - 40});
  RectTransform* crt = card->rectTransform();
  crt->SetAnchors({0.5f, 1}, {0.5f, 1});
  crt->SetPivot({0.5f, 1});
  crt->SetSizeDelta({1020, kStoreRow - 40});
  crt->SetAnchoredPosition({0, -20 - kStoreRow * static_cast<float>(i)});
  BtStore* bt = nullptr;
  if (e.itemName.empty()) {
    auto* m = card->gameObject()->AddComponent<BtStoreMonster>();
    m->dataMonster = e.monster;
    bt = m;
  } else {
    auto* it = card->gameObject()->AddComponent<BtStoreItem>();
    it->itemName = e.itemName;
    it->nbItems = e.nbItems;
    bt = it;
  }
  bt->key = e.key;
  bt->maxBuy = e.maxBuy;
  bt->title = e.titleKey;
  bt->description = e.textKey;
  bt->tTitle = Ref<Text>(Label("Title", card->transform(), Tr(bt->title), 80, {640, 130}, {0.36f, 0.72f}));
  Text* desc = Label("Description", card->transform(), Tr(bt->description), 56, {640, 220}, {0.36f, 0.35f});
  desc->resizeTextForBestFit = true;
  desc->resizeTextMinSize = 30;
  desc->resizeTextMaxSize = 56;
  bt->tDescription = Ref<Text>(desc);
  bt->bBuy = Ref<Button>(LabelButton("Take", card->transform(), Tr("take"), {300, 190}, {0.82f, 0.5f}, {}, kGreen));
}

// The store's button, in the HUD's left column under the coins.
void AddStoreButton(MenuGame* inGame, MenuShop* shop) {
  Button* open = LabelButton("Store", inGame->mainHUD->leftHUD->transform(), Tr("store"), {180, 180}, {0.5f, 1.0f},
                             {0, -730}, kPaper);
  Ref<MenuShop> s(shop);
  // The menu button opens it from free walking only, never over a fight.
  open->onClick.AddListener([s] {
    Player* p = NVBehaviour::PLAYER.get();
    if (!s || !p || p->currentGameMode() != GameMode::Free) return;
    p->SetCurrentGameMode(GameMode::Menu);
    s->Display();
  });
}

// The store's list: a scrolling column of entries with its bar.
void BuildStore(Transform* root, MenuGame* inGame) {
  auto* shop = Panel("MenuShop", root, Color::FromHex(0x25364a))->gameObject()->AddComponent<MenuShop>();
  Label("Title", shop->transform(), Tr("store"), 110, {1000, 180}, {0.5f, 0.9f}, {}, kPaper);
  shop->bBack = Ref<Button>(LabelButton("Back", shop->transform(), Tr("back"), {520, 190}, {0.5f, 0.07f}));
  const auto& entries = StoreEntries();
  ScrollRect* scroll = BuildStoreViewport(shop, entries.size());
  GameObject* list = scroll->content->gameObject();
  auto* store = list->AddComponent<Store>();
  BuildStoreScrollbar(shop, scroll);
  for (std::size_t i = 0; i < entries.size(); ++i) AddStoreEntry(list->transform(), entries[i], i);
  store->gameObject()->SetActive(true);
  shop->gameObject()->SetActive(false);
  AddStoreButton(inGame, shop);
}

// The trade menu: accept and deny under the trader's bubble.
void BuildTradeMenu(MenuGame* inGame) {
  auto* trade = Container("UITrade", inGame->transform())->gameObject()->AddComponent<UITrade>();
  Image* card = Card("Card", trade->transform(), {1000, 420});
  Place(card->rectTransform(), {0.5f, 0.2f}, {1000, 420});
  // Only its buttons take touches: a thumb on the card still walks away.
  card->raycastTarget = false;
  Label("Question", card->transform(), Tr("trade_offer"), 80, {900, 130}, {0.5f, 0.78f});
  trade->bAcceptTrade =
      Ref<Button>(LabelButton("Accept", card->transform(), Tr("accept"), {420, 190}, {0.27f, 0.33f}, {}, kGreen));
  trade->bDenyTrade = Ref<Button>(LabelButton("Deny", card->transform(), Tr("refuse"), {420, 190}, {0.73f, 0.33f}));
  trade->gameObject()->SetActive(false);
  inGame->uiTrade = Ref<UITrade>(trade);
}

// The quality level, and in developer mode its overlay and the scene panel.
void BuildQuality(Transform* root) {
  auto* q = GameObject::Create("ManagerQualitySetting")->AddComponent<ManagerQualitySetting>();
  q->Debug = DevMode::On();
  if (!q->Debug) return;
  Canvas* dev = ui::CreateCanvas("DevCanvas", 20, root);
  Image* box = Card("QualityOverlay", dev->transform(), {560, 330}, Color(0, 0, 0, 0.55f));
  Place(box->rectTransform(), {0.24f, 0.84f}, {560, 330});
  box->raycastTarget = false;
  Text* t = Label("Text", box->transform(), "", 40, {520, 300}, {0.5f, 0.5f}, {}, kPaper);
  t->alignment = TextAnchor::UpperLeft;
  q->text = Ref<Text>(t);
  q->ChangeQualityButton = Ref<Button>(
      LabelButton("ChangeQuality", dev->transform(), Tr("quality"), {300, 130}, {0.24f, 0.76f}, {}, kPaper));

  auto* fps = Label("FpsDebug", dev->transform(), "FPS: 0", 44, {360, 70}, {0.5f, 0.985f}, {}, kPaper)
                  ->gameObject()
                  ->AddComponent<FpsDebug>();
  fps->tFps = Ref<Text>(fps->GetComponent<Text>());

  Image* panel = Card("DebugScene", dev->transform(), {560, 300}, Color(0, 0, 0, 0.55f));
  Place(panel->rectTransform(), {0.76f, 0.84f}, {560, 300});
  Text* sceneName = Label("Scene", panel->transform(), "", 44, {520, 80}, {0.5f, 0.82f}, {}, kPaper);
  Button* field = LabelButton("Field", panel->transform(), "", {330, 110}, {0.33f, 0.33f}, {}, kPaper);
  Text* fieldText = Label("Text", field->transform(), "Map0", 48, {300, 100}, {0.5f, 0.5f});
  Button* load = LabelButton("Load", panel->transform(), Tr("load_scene"), {170, 110}, {0.8f, 0.33f});
  // Fields are set before the component wakes: it wires its buttons on creation.
  panel->gameObject()->SetActive(false);
  auto* ds = panel->gameObject()->AddComponent<DebugScene>();
  ds->text = Ref<Text>(sceneName);
  ds->inputField = Ref<Text>(fieldText);
  ds->inputButton = Ref<Button>(field);
  ds->button = Ref<Button>(load);
  panel->gameObject()->SetActive(true);
}
}  // namespace

const std::vector<StoreEntrySpec>& StoreEntries() {
  static const std::vector<StoreEntrySpec> entries{
      {SaveKey::STORE_BERRIES, "store_berries", "store_berries_text", 3, ItemName::BAIE, 5, {}},
      {SaveKey::STORE_CANDIES, "store_candies", "store_candies_text", 2, ItemName::CANDYPEX, 3, {}},
      {SaveKey::STORE_MONSTER, "store_monster", "store_monster_text", 1, "", 0, DataMonster{11, 5, 0, false}},
  };
  return entries;
}

void BuildEconomy(Game* game) {
  GameObject::Create("CoinModule")->AddComponent<CoinModule>();
  game->gameObject()->AddComponent<MusicStarter>();
  Transform* root = game->menuHome->transform()->parent();
  BuildQuality(game->transform());

  // Home shows the balance; the in-game HUD pulses it.
  auto* homeCoins = game->menuHome->gameObject()->AddComponent<Coin>();
  homeCoins->_tCoin = Ref<Text>(CoinCounter("Coins", game->menuHome->transform(), {0.16f, 0.95f}, {}, nullptr));
  MenuGame* inGame = game->menuGame.get();
  Transform* scaler = nullptr;
  // Beside the badges button at the column's top, not over it.
  Text* hudText = CoinCounter("Coins", inGame->mainHUD->leftHUD->transform(), {0, 1.0f}, {375, -130}, &scaler);
  auto* hudCoins = scaler->gameObject()->AddComponent<CoinAnimated>();
  hudCoins->_scaler = Ref<Transform>(scaler);
  hudCoins->_tCoin = Ref<Text>(hudText);

  BuildTradeMenu(inGame);
  BuildStore(root, inGame);

  // A won fight pays when its win screen shows; while playing the wallet
  // keeps it in memory until home, pause or quit.
  game->menuWin->gameObject()->AddComponent<CoinsOnWin>();
}

}  // namespace cf::content

namespace cf::content {

void AddEconomySummary(Json& summary, PrefStore& store) {
  int trades = 0, claims = 0;
  for (const auto& id : TraderIds()) trades += store.GetInt(StoredKey(SaveKey::TRADED, id), 0) != 0 ? 1 : 0;
  for (const auto& e : StoreEntries()) claims += std::max(0, store.GetInt(e.key, 0));
  summary["trades"] = trades;
  // The wallet's balance, with the gains of a game in progress not yet written.
  summary["coins"] = CoinModule::Instance() ? CoinModule::Total() : store.GetInt(CoinModule::COINS, 0);
  summary["store_claims"] = claims;
  NVManager* nv = NVManager::instance.get();
  if (nv && nv->dataManager && nv->i18nManager)
    summary["settings"] = {{"sound", nv->dataManager->GetSoundEffect()},
                           {"music", nv->dataManager->GetSoundMusic()},
                           {"vibration", nv->dataManager->GetVibration()},
                           {"language", nv->i18nManager->currentLanguage()}};
}

}  // namespace cf::content
