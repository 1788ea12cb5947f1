/*
 * Turns left clicks on enabled, interactable controls into events. A toggle's click goes through
 * SetIsOn to Set, which checks the group's rule, stores the value, has the group switch the others
 * off, fades the check mark and raises the event last. Toggles are listed in their group while
 * enabled, and the group reads their state from that list.
 */
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace cf {

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  Press();
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle --------------------------------------------------------------------

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* g = group_.get();
  if (!on && g && isActiveAndEnabled() && !g->allowSwitchOff) {
    // The last toggle on in a group that needs one stays on.
    bool other = false;
    for (Toggle* t : g->ActiveToggles())
      if (t != this) other = true;
    if (!other) return;
  }
  // Stored before anyone is told, so handlers see the new value and a nested Set to the same value
  // returns at once.
  isOn_ = on;
  if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
  ShowCheck(false);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowCheck(bool instant) {
  Graphic* g = graphic.get();
  if (!g) return;
  bool none = toggleTransition == ToggleTransition::None;
  g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, none || instant ? 0.0f : 0.1f, true);
}

void Toggle::SetGroup(ToggleGroup* g) {
  // Leaves the old group before group_ changes; a disabled toggle joins the new one in OnEnable.
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = g;
  if (g && isActiveAndEnabled()) {
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this, true);
  }
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) g->Register(this);
  ShowCheck(true);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
  Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void ToggleGroup::Register(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Also drops references that have gone empty.
  toggles_.erase(
      std::remove_if(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return !r || r.get() == t; }),
      toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // Handlers run inside this loop may enable or disable toggles, which edits toggles_ and would
  // break iteration over it.
  auto copy = toggles_;
  for (auto& r : copy)
    if (Toggle* t = r.get(); t && t != on && t->isOn()) {
      t->isOn_ = false;
      t->ShowCheck(false);
      if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  // Raised for the loop, as Set would otherwise refuse to turn off the last toggle; the old
  // setting returns afterwards.
  bool keep = allowSwitchOff;
  allowSwitchOff = true;
  auto copy = toggles_;
  for (auto& r : copy)
    if (Toggle* t = r.get()) t->Set(false, notify);
  allowSwitchOff = keep;
}

}  // namespace cf
