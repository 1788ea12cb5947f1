/*
 * Turns pointer events and enabling or disabling into one selection state and shows that state on
 * the target graphic. The pointer handlers set the down and inside flags, then call RefreshState,
 * which evaluates them together with interactability and stops if the shown state is still right.
 * Otherwise it records the new state and hands it to DoStateTransition, which fades a tint or
 * swaps a sprite.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace cf {

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.get()); }

RectTransform* Selectable::rectTransform() const { return RectTransform::Of(gameObject()); }

bool Selectable::IsInteractable() const { return interactable && groups_.AllowsInteraction(gameObject()); }

void Selectable::Awake() {
  RectTransform::Of(gameObject());
  if (!targetGraphic.WasAssigned()) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  EventSystem::Of(gameObject()->world()).RegisterSelectable(this);
  // Cleared before the refresh so that a press or hover from an earlier enabled spell cannot show.
  // OnDisable left shown_ false, so the refresh applies the state even when it is Normal.
  pointerDown_ = pointerInside_ = false;
  RefreshState(true);
}

void Selectable::OnDisable() {
  if (auto* es = EventSystem::Find(gameObject()->world())) es->UnregisterSelectable(this);
  pointerDown_ = pointerInside_ = false;
  // A disabled control shows its plain look.
  DoStateTransition(SelectionState::Normal, true);
  // DoStateTransition was called directly and records nothing, so the state is reset by hand here.
  state_ = SelectionState::Normal;
  shown_ = false;
}

Selectable::SelectionState Selectable::EvaluateState() const {
  // The order sets the priority: Disabled wins over a held press. Pressed needs both flags, so
  // dragging off a held control shows Normal and coming back shows Pressed again.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::RefreshState(bool instant) {
  SelectionState s = EvaluateState();
  if (shown_ && s == state_) return;
  // The sprite shown in the normal state is the one the game set.
  if (transition == Transition::SpriteSwap && (!shown_ || state_ == SelectionState::Normal))
    if (Image* img = image()) {
      // Must run before state_ is overwritten below. In any other state the image may hold a
      // swapped sprite, and storing that would make Normal show, say, the pressed one.
      baseSprite_ = img->sprite;
      baseSpriteKnown_ = true;
    }
  state_ = s;
  shown_ = true;
  DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState s, bool instant) {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  switch (transition) {
    case Transition::ColorTint: {
      Color c = colors.normalColor;
      switch (s) {
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
        default: break;
      }
      c = c * colors.colorMultiplier;
      g->CrossFadeColor(c, instant ? 0.0f : colors.fadeDuration, true, true);
      break;
    }
    case Transition::SpriteSwap: {
      Image* img = image();
      if (!img) break;
      if (!baseSpriteKnown_) {
        baseSprite_ = img->sprite;
        baseSpriteKnown_ = true;
      }
      // Starting from the base sprite means a state without a sprite of its own falls back to it
      // instead of keeping the previous state's.
      std::shared_ptr<Sprite> sp = baseSprite_;
      if (s == SelectionState::Highlighted && spriteState.highlightedSprite) sp = spriteState.highlightedSprite;
      if (s == SelectionState::Pressed && spriteState.pressedSprite) sp = spriteState.pressedSprite;
      if (s == SelectionState::Selected && spriteState.selectedSprite) sp = spriteState.selectedSprite;
      if (s == SelectionState::Disabled && spriteState.disabledSprite) sp = spriteState.disabledSprite;
      img->sprite = sp;
      break;
    }
    default: break;
  }
}

void Selectable::OnPointerDown(PointerEventData& e) {
  // Other buttons are ignored in both handlers, so releasing the right button does not end a left
  // press.
  if (e.button != PointerEventData::InputButton::Left) return;
  pointerDown_ = true;
  RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  pointerDown_ = false;
  RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  RefreshState();
}

}  // namespace cf
