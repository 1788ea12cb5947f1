// The status widget every monster carries above it: a small world-space canvas
// with the level badge and experience gauge, the health bar with its trailing
// bar, the collapsed badge shown outside fights and the capture bar, hidden
// until the monster is being captured.
#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/render/billboard.h"
#include "engine/ui/ui.h"
#include "game/monsters/capture_bar.h"
#include "game/monsters/ui_monster.h"
#include "game/monsters/ui_monster_hp.h"
#include "game/monsters/ui_monster_lvl.h"

namespace cf::content {

namespace {

constexpr const char* kMonsterWidgetPath = "Templates/MonsterWidget";
// Canvas units are reference pixels; this many make one world unit.
constexpr float kUnitsPerWorldUnit = 140.0f;
constexpr Vector2 kWidgetSize{260, 110};
constexpr Color kTrack{0.12f, 0.12f, 0.16f, 0.85f};
constexpr Color kTrail{1.0f, 0.93f, 0.55f, 1};
constexpr Color kGauge{0.55f, 0.85f, 1.0f, 1};
constexpr Color kWindow{0.3f, 0.85f, 0.35f, 1};

Image* FilledBar(const std::string& name, Transform* parent, Vector2 size, Color color) {
  Image* img = ui::CreateImage(name, parent, size, {}, color);
  RectTransform::Of(img->gameObject())->Stretch();
  img->type = Image::Type::Filled;
  img->fillMethod = Image::FillMethod::Horizontal;
  img->fillOrigin = 0;
  img->raycastTarget = false;
  return img;
}

// A round-ish badge with the level number, optionally with a gauge under it.
UiMonsterLvl* LevelBadge(const std::string& name, Transform* parent, Vector2 size, Vector2 anchor, bool withGauge) {
  Image* back = ui::CreateImage(name, parent, size, {}, Color::red());
  kit::Place(RectTransform::Of(back->gameObject()), anchor, size);
  back->raycastTarget = false;
  auto* lvl = back->gameObject()->AddComponent<UiMonsterLvl>();
  lvl->iBackGround = Ref<Image>(back);
  Text* t =
      kit::Label("Level", back->transform(), "1", static_cast<int>(size.y * 0.6f), size, {0.5f, 0.5f}, {}, kit::kPaper);
  lvl->tLevel = Ref<Text>(t);
  if (withGauge) {
    Image* track = ui::CreateImage("XpTrack", back->transform(), {size.x, 12}, {}, kTrack);
    kit::Place(RectTransform::Of(track->gameObject()), {0.5f, 0.0f}, {size.x, 12}, {0, -10});
    track->raycastTarget = false;
    Image* gauge = FilledBar("XpGauge", track->transform(), {size.x, 12}, kGauge);
    gauge->SetFillAmount(0);
    lvl->ixpGauge = Ref<Image>(gauge);
  }
  return lvl;
}

void BuildMonsterWidget(GameObject& root) {
  RectTransform* rt = RectTransform::Of(&root);
  rt->SetSizeDelta(kWidgetSize);
  auto* canvas = root.AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  root.transform()->SetLocalScale(Vector3::one() * (1.0f / kUnitsPerWorldUnit));
  // Flat towards the view, like an overlay, wherever the monster turns.
  root.AddComponent<Billboard>();
  auto* widget = root.AddComponent<UiMonster>();
  widget->allyColor = Color::FromHex(0x3d7bff);
  widget->enemyColor = Color::FromHex(0xff4a3d);

  // Statistics: full badge and health bar side by side, and the collapsed badge.
  GameObject* stats = ui::CreateUIObject("Stats", root.transform());
  RectTransform::Of(stats)->Stretch();
  widget->uiMonsterStats = Ref<GameObject>(stats);

  widget->uiMonsterLvl =
      Ref<UiMonsterLvl>(LevelBadge("MonsterLvl", stats->transform(), {70, 70}, {0.12f, 0.55f}, true));

  GameObject* hpObj = ui::CreateUIObject("MonsterHp", stats->transform());
  kit::Place(RectTransform::Of(hpObj), {0.64f, 0.55f}, {170, 30});
  auto* hp = hpObj->AddComponent<UIMonsterHp>();
  Image* track = ui::CreateImage("Track", hpObj->transform(), {170, 30}, {}, kTrack);
  RectTransform::Of(track->gameObject())->Stretch();
  track->raycastTarget = false;
  hp->iDelayedHpBar = Ref<Image>(FilledBar("DelayedHp", hpObj->transform(), {170, 30}, kTrail));
  hp->iHpBar = Ref<Image>(FilledBar("Hp", hpObj->transform(), {170, 30}, Color::red()));
  widget->uIMonsterHp = Ref<UIMonsterHp>(hp);

  widget->uiCollapsedMonsterLvl =
      Ref<UiMonsterLvl>(LevelBadge("CollapsedMonsterLvl", stats->transform(), {56, 56}, {0.5f, 0.5f}, false));

  Image* evolved = ui::CreateImage("EvolvedOverlay", stats->transform(), {30, 30}, {}, Color::FromHex(0xffd23f));
  kit::Place(RectTransform::Of(evolved->gameObject()), {0.62f, 0.88f}, {30, 30});
  evolved->raycastTarget = false;
  evolved->gameObject()->SetActive(false);
  widget->iEvolvedOverlay = Ref<Image>(evolved);

  // The capture bar: a track, the green window centred on it (its x scale is
  // the window's width) and the cursor the slider moves.
  Image* bar = ui::CreateImage("CaptureBar", root.transform(), {240, 36}, {}, kTrack);
  kit::Place(RectTransform::Of(bar->gameObject()), {0.5f, 0.5f}, {240, 36});
  bar->raycastTarget = false;
  Image* window = ui::CreateImage("GreenWindow", bar->transform(), {240, 36}, {}, kWindow);
  RectTransform::Of(window->gameObject())->Stretch();
  window->raycastTarget = false;
  GameObject* area = ui::CreateUIObject("HandleArea", bar->transform());
  RectTransform::Of(area)->Stretch();
  Image* cursor = ui::CreateImage("Cursor", area->transform(), {8, 52}, {}, kit::kPaper);
  cursor->raycastTarget = false;
  auto* slider = bar->gameObject()->AddComponent<Slider>();
  // Only the capture flow moves it.
  slider->interactable = false;
  slider->handleRect = Ref<RectTransform>(RectTransform::Of(cursor->gameObject()));
  slider->SetValueWithoutNotify(0);
  auto* capture = bar->gameObject()->AddComponent<CaptureBar>();
  capture->_greenImage = Ref<GameObject>(window->gameObject());
  bar->gameObject()->SetActive(false);
  widget->uiCaptureBar = Ref<CaptureBar>(capture);
}

}  // namespace

void RegisterMonsterWidget() {
  if (Resources::Exists(kMonsterWidgetPath)) return;
  Resources::Register(kMonsterWidgetPath, MakePrefab("MonsterWidget", BuildMonsterWidget));
}

}  // namespace cf::content
