/*
 * Moves the _Color of materials to a target and, if asked, back again. The calls narrow from a
 * transform to its renderers, then to each renderer's materials, and end in ChangeColor, where the
 * work is done. The way back is ChangeColor once more with a negative duration, which keeps it
 * from scheduling another return.
 */
#include "game/monsters/color_changer.h"

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/tween/tweens.h"

namespace cf {

namespace {
constexpr const char* kColor = "_Color";
}  // namespace

void ColorChanger::ChangeColorRec(Color color, float transitionTime, float duration) {
  ChangeColorRecFrom(transform(), color, transitionTime, duration);
}

void ColorChanger::ChangeColorRecFrom(Transform* t, Color color, float transitionTime, float duration) {
  if (!t) return;
  for (Renderer* r : t->gameObject()->GetComponentsInChildren<Renderer>(false))
    ChangeColors(r, color, transitionTime, duration);
}

void ColorChanger::ChangeColors(Renderer* targetRenderer, Color color, float transitionTime, float duration) {
  if (!targetRenderer) return;
  std::vector<std::shared_ptr<Material>> mats = targetRenderer->materials();
  for (const auto& m : mats) ChangeColor(m, color, transitionTime, duration);
  targetRenderer->SetMaterials(mats);
}

void ColorChanger::ChangeColor(const std::shared_ptr<Material>& m, Color color, float transitionTime, float duration) {
  if (!m || !m->HasProperty(kColor)) return;
  const Color initial = m->GetColor(kColor);
  // Tinting (0.2, 0.2, 0.2, 0.5) with (1, 0, 0, 1) gives (1, 0, 0, 0.5).
  const Color target(color.r, color.g, color.b, initial.a);
  // Weak: a material the model drops meanwhile is not kept alive by its fade.
  std::weak_ptr<Material> weak = m;
  // With transitionTime 0.5 and duration 3, the tint fades in for 0.5 s, holds for 3 s and fades
  // back over 1 s. A transitionTime of 0 stays 0 when doubled, so that return is immediate too.
  auto restore = [this, weak, initial, transitionTime] {
    if (auto mat = weak.lock()) ChangeColor(mat, initial, transitionTime * 2.0f, -1.0f);
  };
  if (transitionTime != 0) {
    Ref<ColorChanger> self(this);
    Tweens::To(
        this,
        [weak] {
          auto mat = weak.lock();
          return mat ? mat->GetColor(kColor) : Color();
        },
        [weak](Color c) {
          if (auto mat = weak.lock()) mat->SetColor(kColor, c);
        },
        target, transitionTime)
        .OnComplete([self, duration, restore] {
          // The hold is counted from the end of the fade; a duration of 0 or less leaves the tint
          // on.
          if (self && duration > 0) self->InvokeCallback(duration, restore);
        });
  } else {
    m->SetColor(kColor, target);
    if (duration > 0) InvokeCallback(duration, restore);
  }
}

void ColorChanger::SetMatRec(Transform* t, const std::shared_ptr<Material>& m) {
  if (!t) return;
  for (Renderer* r : t->gameObject()->GetComponentsInChildren<Renderer>(false)) r->SetMaterial(m);
}

}  // namespace cf
