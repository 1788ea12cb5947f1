#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/resources/sprite.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_interfaces.h"

namespace cf {

class Graphic;
class Image;
class RectTransform;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
  Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
  Color selectedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
  Color disabledColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f};
  float colorMultiplier = 1.0f;
  // Seconds (real time) a tint change takes.
  float fadeDuration = 0.1f;
  static ColorBlock defaultColorBlock() { return {}; }
};

struct SpriteState {
  std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

// Base of the pressable controls. It follows the pointer (over it, pressed)
// and shows its state on targetGraphic: a tint of its draw colour (the
// graphic's own colour is left alone) or a sprite swap.
//
// A control is interactable when `interactable` is on and every canvas group
// above allows interaction. A non-interactable control still catches pointer
// hits (the touch is the UI's) but does not react. State changes made by code
// (interactable, a canvas group) show from the next UI pass.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class Transition { None, ColorTint, SpriteSwap, Animation };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  SpriteState spriteState;
  // Defaults to a graphic on the same object when first awake.
  Ref<Graphic> targetGraphic;

  Image* image() const;
  RectTransform* rectTransform() const;
  bool IsInteractable() const;
  SelectionState currentSelectionState() const { return state_; }
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }

  // Re-evaluates the state and shows it (instantly, or with the fade).
  void RefreshState(bool instant = false);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  virtual void DoStateTransition(SelectionState state, bool instant);
  SelectionState EvaluateState() const;

 private:
  SelectionState state_ = SelectionState::Normal;
  bool shown_ = false;  // a state has been shown at least once
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  std::shared_ptr<Sprite> baseSprite_;
  bool baseSpriteKnown_ = false;
  // Asked twice a frame for every control, so the groups above are remembered.
  mutable CanvasGroupChain groups_;
};

}  // namespace cf
