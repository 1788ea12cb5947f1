/*
 * Paints the home screen from two generated sprites, a gradient for the sky and a single disc that
 * is tinted and resized into sun, clouds and hills. DressHome adds the pieces from back to front,
 * since later siblings draw over earlier ones, and it has to run before the buttons are added so
 * that they end up on top. The images ignore raycasts, so they do not take taps.
 */
#include "content/visuals/home_look.h"

#include "content/ui_kit.h"
#include "content/visuals/sprites.h"

namespace cf::content::visuals {

namespace {

// The sprite is shared between shapes; only the image's colour and size differ.
Image* Shape(const char* name, Transform* parent, const std::shared_ptr<Sprite>& sprite, Vector2 anchor, Vector2 size,
             Color color) {
  Image* img = ui::CreateImage(name, parent, size, {}, color);
  kit::Place(RectTransform::Of(img->gameObject()), anchor, size);
  img->sprite = sprite;
  img->raycastTarget = false;
  return img;
}

}  // namespace

void DressHome(Transform* home) {
  static const auto sky = Gradient(Color::FromHex(0xcdeeff), Color::FromHex(0x6cc4f2));
  static const auto disc = Disc(256);
  Image* back = kit::Panel("Backdrop", home, Color::white());
  back->sprite = sky;
  back->raycastTarget = false;

  Shape("Sun", home, disc, {0.18f, 0.9f}, {260, 260}, Color::FromHex(0xfff3b0));
  // Clouds: a few overlapping puffs each.
  const struct { float x, y, s; } clouds[] = {{0.72f, 0.9f, 1.0f}, {0.17f, 0.67f, 0.75f}, {0.9f, 0.69f, 0.6f}};
  // The box and its puffs scale together: at s = 0.75 the box is 300 by 120 and the puffs are 135,
  // 165 and 120 across. Puff anchors are relative to the cloud's box, not the screen.
  for (const auto& c : clouds) {
    GameObject* cloud = ui::CreateUIObject("Cloud", home);
    kit::Place(RectTransform::Of(cloud), {c.x, c.y}, {400 * c.s, 160 * c.s});
    const Color white = Color::white();
    Shape("Puff", cloud->transform(), disc, {0.3f, 0.4f}, {180 * c.s, 180 * c.s}, white);
    Shape("Puff", cloud->transform(), disc, {0.55f, 0.55f}, {220 * c.s, 220 * c.s}, white);
    Shape("Puff", cloud->transform(), disc, {0.78f, 0.38f}, {160 * c.s, 160 * c.s}, white);
  }
  // Hills: huge discs whose tops show above the bottom edge, far ones paler.
  Shape("HillFar", home, disc, {0.15f, 0.0f}, {1900, 1500}, Color::FromHex(0x9fd97a));
  Shape("HillFar", home, disc, {0.95f, 0.02f}, {1700, 1400}, Color::FromHex(0x93d170));
  // Added last so that it overlaps the far hills.
  Shape("HillNear", home, disc, {0.5f, -0.16f}, {2600, 1700}, Color::FromHex(0x6fbf4a));

  // The title: bold, with a soft drop shadow.
  kit::Label("TitleShadow", home, "Critterfield", 160, {1200, 280}, {0.5f, 0.78f}, {8, -12},
             Color{0.04f, 0.18f, 0.32f, 0.55f})
      ->fontStyle = FontStyle::Bold;
  // Must keep the shadow's text, size and anchor, and come after it; only the shadow's offset of
  // {8, -12} sets them apart.
  kit::Label("Title", home, "Critterfield", 160, {1200, 280}, {0.5f, 0.78f}, {}, Color::white())->fontStyle =
      FontStyle::Bold;
}

}  // namespace cf::content::visuals
