// The settings panel: a card over a dark background with the three switches,
// the language flag, the privacy button, the version label and a close button.
#include "content/economy.h"
#include "content/ui_kit.h"
#include "content/visuals/sprites.h"
#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/framework/screen_layout.h"
#include "game/services/i18n_manager.h"
#include "game/services/setting_manager.h"

namespace cf::content {

using namespace kit;

namespace {
// Above every screen and the loading cover.
constexpr int kPanelSortingOrder = 30;

std::shared_ptr<Sprite> Flag(const std::string& code) {
  constexpr int w = 96, h = 64;
  auto s = visuals::BlankSprite(w, h);
  const Color blue = Color::FromHex(0x1f3f9a), white = Color::white(), red = Color::FromHex(0xd52b1e);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = white;
      if (code == "fr") {
        c = x < w / 3 ? blue : (x < 2 * w / 3 ? white : red);
      } else {
        // Blue field, white saltire-free cross with a red one inside.
        const int dx = std::abs(2 * x - w), dy = std::abs(2 * y - h);
        c = (dx < 10 || dy < 10) ? red : (dx < 22 || dy < 22) ? white : blue;
      }
      std::uint8_t* p = &s->pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(c.r * 255);
      p[1] = static_cast<std::uint8_t>(c.g * 255);
      p[2] = static_cast<std::uint8_t>(c.b * 255);
      p[3] = 255;
    }
  s->name = "Flag_" + code;
  s->version = 1;
  return s;
}

// A switch: a wide button with its name and its state in words.
Button* Switch(const std::string& name, Transform* parent, const std::string& labelKey, float y, Ref<Text>& state) {
  Button* b = LabelButton(name, parent, "", {860, 190}, {0.5f, y}, {}, kAccent);
  Text* label = Label("Label", b->transform(), Tr(labelKey), 70, {520, 150}, {0.35f, 0.53f});
  label->fontStyle = FontStyle::Bold;
  state = Ref<Text>(Label("State", b->transform(), Tr("on"), 58, {300, 150}, {0.8f, 0.53f}));
  return b;
}
}  // namespace

GameObject* BuildSettingsPanel(SettingManager* s) {
  for (const char* code : {"en", "fr"})
    if (!Resources::Load<Sprite>(std::string("Flags/") + code))
      Resources::Register(std::string("Flags/") + code, Flag(code));

  Canvas* canvas = ui::CreateCanvas("Content", kPanelSortingOrder, s->transform());
  GameObject* content = canvas->gameObject();
  // The dark background closes the panel too.
  Button* black = ui::CreateButton("BlackBG", content->transform(), {0, 0});
  RectTransform::Of(black->gameObject())->Stretch();
  if (auto* img = black->GetComponent<Image>()) img->color = kShade;
  s->bCloseBlackBG = Ref<Button>(black);

  Image* card = Card("Panel", content->transform(), {1040, 1800});
  Label("Title", card->transform(), Tr("settings"), 100, {800, 160}, {0.5f, 0.93f});
  s->bClose =
      Ref<Button>(LabelButton("Close", card->transform(), "X", {kMinTouch, kMinTouch}, {0.9f, 0.93f}, {}, kPaper));

  GameObject* group = ui::CreateUIObject("PanelBts", card->transform());
  RectTransform::Of(group)->Stretch();
  s->panelBts = Ref<GameObject>(group);
  s->bSoundEffect = Ref<Button>(Switch("SoundEffect", group->transform(), "sound", 0.79f, s->tSoundEffect));
  s->bSoundMusic = Ref<Button>(Switch("SoundMusic", group->transform(), "music", 0.67f, s->tSoundMusic));
  s->bVibration = Ref<Button>(Switch("Vibration", group->transform(), "vibration", 0.55f, s->tVibration));
  Button* lang = IconButton("Lang", group->transform(), nullptr, {300, 200}, {0.5f, 0.41f}, {}, kPaper, Color::white());
  Label("Label", card->transform(), Tr("language"), 56, {600, 80}, {0.5f, 0.335f});
  s->bLang = Ref<Button>(lang);

  s->bDataPrivacy =
      Ref<Button>(LabelButton("DataPrivacy", card->transform(), Tr("privacy"), {640, kMinTouch}, {0.5f, 0.2f}));
  Button* version =
      LabelButton("Version", card->transform(), "", {700, kMinTouch}, {0.5f, 0.07f}, {}, Color(1, 1, 1, 0));
  Text* v = Label("Text", version->transform(), "", 44, {680, 80}, {0.5f, 0.5f});
  s->bVersion = Ref<Button>(version);
  s->tVersion = Ref<Text>(v);
  // The dark background runs to the screen's edges; the card keeps to the
  // safe area and shrinks on a screen shorter than itself.
  KeepContentInSafeArea(RectTransform::Of(content), {black->gameObject()});
  card->gameObject()->AddComponent<FitInParent>();
  content->SetActive(false);
  return content;
}

}  // namespace cf::content
