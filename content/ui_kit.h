#pragma once
// Small builders for the game's screens: full-screen panels, labelled buttons,
// texts, all sized against the 1248 x 2688 portrait reference.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace cf::content::kit {

// The game's palette.
inline constexpr Color kInk{0.13f, 0.15f, 0.22f, 1};
inline constexpr Color kPaper{0.98f, 0.97f, 0.93f, 1};
inline constexpr Color kAccent{0.99f, 0.62f, 0.18f, 1};
inline constexpr Color kGreen{0.36f, 0.74f, 0.35f, 1};
inline constexpr Color kShade{0, 0, 0, 0.55f};

// The smallest side of a button, in canvas units: 44 points on the narrowest
// phone the game supports (320 points wide, so 1248 units / 320 x 44 = 172).
inline constexpr float kMinTouch = 180;

// A panel filling its parent.
Image* Panel(const std::string& name, Transform* parent, Color color);
// An invisible full-screen container (menus that only hold widgets).
RectTransform* Container(const std::string& name, Transform* parent);
// Shared pictures: a raised button face (nine-sliced, round corners with a
// darker lip at the bottom), a flat rounded card, and the settings gear.
std::shared_ptr<Sprite> ButtonSprite();
std::shared_ptr<Sprite> CardSprite();
std::shared_ptr<Sprite> GearSprite();

// A button with a centred label; anchor is the parent point it hangs from (0..1).
Button* LabelButton(const std::string& name, Transform* parent, const std::string& label, Vector2 size, Vector2 anchor,
                    Vector2 offset = {}, Color color = kAccent);
// A button showing a picture (tinted iconColor) instead of a label.
Button* IconButton(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& icon, Vector2 size,
                   Vector2 anchor, Vector2 offset = {}, Color color = kPaper, Color iconColor = kInk);
// A rounded card (panels, popups): a Sliced image of the card sprite.
Image* Card(const std::string& name, Transform* parent, Vector2 size, Color color = kPaper);
Text* Label(const std::string& name, Transform* parent, const std::string& text, int fontSize, Vector2 size,
            Vector2 anchor, Vector2 offset = {}, Color color = kInk);
// Hangs a rect from an anchor point of its parent.
void Place(RectTransform* rt, Vector2 anchor, Vector2 size, Vector2 offset = {});

}  // namespace cf::content::kit
