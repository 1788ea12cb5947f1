// Trading posts: a trader, the monster offered standing beside it, a speech
// bubble over its head and the volume whose approach opens the trade.
#include "content/economy.h"
#include "content/species.h"
#include "content/ui_kit.h"
#include "content/visuals/humanoid.h"
#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/render/billboard.h"
#include "engine/render/blob_shadow.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/items/trader.h"
#include "game/items/ui_trade.h"
#include "game/world/character_trigger_event.h"

namespace cf::content {

namespace {
// The approach volume: close enough to talk, clear of the path beside the post.
constexpr float kApproachRadius = 2.5f;
// Local to the post and about 1.65 units from its middle, so the offered monster stands within the
// approach radius of 2.5.
constexpr Vector3 kOfferPlace{1.6f, 0, 0.4f};
constexpr float kBubbleHeight = 2.6f;
constexpr float kBubbleUnitsPerWorldUnit = 160.0f;
constexpr Vector2 kBubbleSize{380, 200};

// Built on the first call and shared by the trader models, so a change made to it through one of
// them reaches the others.
std::shared_ptr<AnimatorController> TraderController() {
  static std::shared_ptr<AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "TraderController";
    c->AddParameter("Run", AnimatorControllerParameterType::Bool);
    c->AddParameter("Trading", AnimatorControllerParameterType::Trigger);
    c->AddParameter("Bye", AnimatorControllerParameterType::Trigger);
    c->AddState("idle", AnimationClip::Create("Idle", 2.0f, true));
    return c;
  }();
  return controller;
}

visuals::HumanoidLook TraderLook() {
  visuals::HumanoidLook look;
  look.shirt = Color::FromHex(0x2f8f83);
  look.pants = Color::FromHex(0x5b4632);
  look.cap = Color::FromHex(0xe9c46a);
  look.bag = Color::FromHex(0xb5651d);
  return look;
}

// Hangs the bubble under the given parent, so it moves with the trader, and returns the component
// with its two pictures wired.
UiTradeBubble* Bubble(Transform* parent) {
  GameObject* go = ui::CreateUIObject("UiTradeBubble", parent);
  go->transform()->SetLocalPosition({0, kBubbleHeight, 0});
  // The layout inside is in canvas units and is shrunk here: 380 by 200 units become 2.375 by 1.25
  // world units.
  go->transform()->SetLocalScale(Vector3::one() * (1.0f / kBubbleUnitsPerWorldUnit));
  RectTransform::Of(go)->SetSizeDelta(kBubbleSize);
  go->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  go->AddComponent<Billboard>();
  Image* card = kit::Card("Card", go->transform(), kBubbleSize);
  card->raycastTarget = false;
  auto* bubble = go->AddComponent<UiTradeBubble>();
  // Centred 95 units off the middle and 150 wide, each picture spans 20 to 170, inside the card's
  // half width of 190, leaving a 40-unit gap for the arrow.
  Image* wanted = ui::CreateImage("Wanted", card->transform(), {150, 150}, {-95, 0});
  Image* offered = ui::CreateImage("Proposal", card->transform(), {150, 150}, {95, 0});
  Text* arrow = kit::Label("Arrow", card->transform(), "\xE2\x86\x92", 80, {60, 100}, {0.5f, 0.5f});
  arrow->raycastTarget = false;
  wanted->raycastTarget = offered->raycastTarget = false;
  bubble->iWanted = Ref<Image>(wanted);
  bubble->iProposal = Ref<Image>(offered);
  return bubble;
}
}  // namespace

const std::vector<std::string>& TraderIds() {
  static const std::vector<std::string> ids{"Meadow", "Shore", "Town"};
  return ids;
}

// The work is split over two objects: the post holds the shop, the offer place and the trigger
// volume, while its child holds the Trader and the bubble. The returned pointer is the child's
// component, so the post is reached through its parent.
Trader* AddTraderPost(const std::string& traderId, Vector3 position, std::vector<DataMonster> pool) {
  GameObject* post = GameObject::Create("TraderShop_" + traderId);
  post->transform()->SetPosition(position);
  auto* shop = post->AddComponent<TraderShop>();
  GameObject* place = GameObject::Create("Proposal");
  place->transform()->SetParent(post->transform(), false);
  place->transform()->SetLocalPosition(kOfferPlace);
  shop->tProposal = Ref<Transform>(place->transform());

  GameObject* man = GameObject::Create("Trader");
  man->transform()->SetParent(post->transform(), false);
  GameObject* model = GameObject::Create("Model");
  model->transform()->SetParent(man->transform(), false);
  model->AddComponent<Animator>(TraderController());
  visuals::BuildHumanoid(*model, TraderLook());
  man->AddComponent<BlobShadow>()->radius = 0.45f;
  auto* trader = man->AddComponent<Trader>();
  trader->traderId = traderId;
  trader->monsterPrefab = Resources::Load<Prefab>(kMonsterBodyPath);
  // The pool came in by value and is moved on, so it must not be read after this line.
  trader->tradeMonsterPool = std::move(pool);
  trader->uiTradeBubble = Ref<UiTradeBubble>(Bubble(man->transform()));

  // The centre is 1 above the post's origin, so at the origin's level the sphere reaches sqrt(6.25
  // - 1), about 2.29 units.
  auto* volume = post->AddComponent<SphereCollider>(kApproachRadius, Vector3(0, 1, 0));
  volume->isTrigger = true;
  auto* events = post->AddComponent<CharacterTriggerEvent>();
  // The listeners belong to the post and the trader to a child of it, so they hold a Ref and test
  // it: if the trader is gone, the event does nothing.
  Ref<Trader> t(trader);
  events->onCharacterTrigger.AddListener([t] {
    if (t) t->DisplayProposalUI();
  });
  events->onCharacterTriggerExit.AddListener([t] {
    if (t) t->HideProposalUI();
  });
  return trader;
}

}  // namespace cf::content
