/*
 * Builds widgets in two steps: the engine's create call makes the object under its parent, then
 * the rect is placed or stretched and the look is set. The sprites are made on first use and
 * shared, so a widget's tint goes on its Image and not into the sprite. An icon button is a label
 * button with an empty label and a picture on top.
 */
#include "content/ui_kit.h"

#include "content/visuals/sprites.h"

namespace cf::content::kit {

namespace {
// Corner radius of buttons and cards, in reference pixels.
constexpr int kCorner = 40;
}  // namespace

std::shared_ptr<Sprite> ButtonSprite() {
  static std::shared_ptr<Sprite> s = [] {
    auto sprite = visuals::RoundedPanel(kCorner, true);
    // A darker lip along the bottom edge makes the face look pressed up.
    sprite->ThenPaint([](Sprite& painted) {
      // The lip is 40 / 3 = 13 rows, taken from the last rows because row 0 is the top of the
      // picture.
      const int w = painted.width, h = painted.height, lip = kCorner / 3;
      for (int y = h - lip; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Four bytes per pixel, with the index widened before it is multiplied. The loop below
          // darkens the three colour bytes, 200 to 144 for instance, and leaves alpha alone so the
          // corners stay round.
          std::uint8_t* p = &painted.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
          for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] * 0.72f);
        }
    });
    sprite->name = "Button";
    return sprite;
  }();
  return s;
}

std::shared_ptr<Sprite> CardSprite() {
  static std::shared_ptr<Sprite> s = visuals::RoundedPanel(kCorner, false);
  return s;
}

std::shared_ptr<Sprite> GearSprite() {
  static std::shared_ptr<Sprite> s = visuals::Gear(128, 8);
  return s;
}

void Place(RectTransform* rt, Vector2 anchor, Vector2 size, Vector2 offset) {
  // With both anchors on one point the size delta is the full size, and the centred pivot makes
  // the offset run from the anchor to the rect's middle.
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(offset);
}

Image* Panel(const std::string& name, Transform* parent, Color color) {
  Image* img = ui::CreateImage(name, parent, {0, 0}, {}, color);
  // Stretch decides the rect, so the zero size passed above has no effect.
  RectTransform::Of(img->gameObject())->Stretch();
  return img;
}

RectTransform* Container(const std::string& name, Transform* parent) {
  GameObject* go = ui::CreateUIObject(name, parent);
  RectTransform* rt = RectTransform::Of(go);
  rt->Stretch();
  return rt;
}

Button* LabelButton(const std::string& name, Transform* parent, const std::string& label, Vector2 size, Vector2 anchor,
                    Vector2 offset, Color color) {
  Button* b = ui::CreateButton(name, parent, size);
  Place(RectTransform::Of(b->gameObject()), anchor, size, offset);
  if (auto* img = b->GetComponent<Image>()) {
    img->color = color;
    img->sprite = ButtonSprite();
    img->type = Image::Type::Sliced;
  }
  // An empty label makes no text object; IconButton relies on this to keep the face free for its
  // picture.
  if (!label.empty()) {
    Text* t = ui::CreateText("Label", b->transform(), label, size);
    // A button 180 high starts at 72 and may shrink to 36 to fit a long label.
    t->fontSize = static_cast<int>(size.y * 0.4f);
    t->fontStyle = FontStyle::Bold;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = kInk;
    t->raycastTarget = false;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = static_cast<int>(size.y * 0.2f);
    t->resizeTextMaxSize = t->fontSize;
    RectTransform* rt = RectTransform::Of(t->gameObject());
    // Fill the face first, then inset: at height 180 the offsets leave 21.6 units at each side and
    // 10.8 at the bottom.
    rt->Stretch();
    // Centred on the face above the lip, with a little room at the sides.
    rt->SetOffsetMin({size.y * 0.12f, size.y * 0.06f});
    rt->SetOffsetMax({-size.y * 0.12f, 0});
  }
  return b;
}

Button* IconButton(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& icon, Vector2 size,
                   Vector2 anchor, Vector2 offset, Color color, Color iconColor) {
  Button* b = LabelButton(name, parent, "", size, anchor, offset, color);
  // At 180 by 180 the picture is 111.6 wide and sits 5.4 higher, centred on the face above the
  // lip.
  const float side = std::min(size.x, size.y) * 0.62f;
  Image* img = ui::CreateImage("Icon", b->transform(), {side, side}, {0, size.y * 0.03f}, iconColor);
  img->sprite = icon;
  img->raycastTarget = false;
  return b;
}

Image* Card(const std::string& name, Transform* parent, Vector2 size, Color color) {
  Image* img = ui::CreateImage(name, parent, size, {}, color);
  img->sprite = CardSprite();
  img->type = Image::Type::Sliced;
  return img;
}

Text* Label(const std::string& name, Transform* parent, const std::string& text, int fontSize, Vector2 size,
            Vector2 anchor, Vector2 offset, Color color) {
  Text* t = ui::CreateText(name, parent, text, size);
  Place(RectTransform::Of(t->gameObject()), anchor, size, offset);
  t->fontSize = fontSize;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = color;
  t->raycastTarget = false;
  return t;
}

}  // namespace cf::content::kit
