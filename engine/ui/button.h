#pragma once
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace cf {

// A pressable button. onClick runs when a press that started on the button is
// released over it, while the button is interactable.
class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  void OnPointerClick(PointerEventData& e) override;
  // Presses the button from code, with the same checks as a tap.
  void Press();
};

class ToggleGroup;

// An on/off switch. A click flips it; `graphic` (the check mark) fades in and
// out with the value. Toggles in a group are exclusive.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  enum class ToggleTransition { None, Fade };

  ToggleTransition toggleTransition = ToggleTransition::Fade;
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* g);

  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowCheck(bool instant);
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  void SetAllTogglesOff(bool notify = true);
  std::vector<Toggle*> ActiveToggles() const;

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyToggleOn(Toggle* t, bool notify);
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace cf
