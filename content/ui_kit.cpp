#include "content/ui_kit.h"

namespace cf::content::kit {

void Place(RectTransform* rt, Vector2 anchor, Vector2 size, Vector2 offset) {
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(offset);
}

Image* Panel(const std::string& name, Transform* parent, Color color) {
  Image* img = ui::CreateImage(name, parent, {0, 0}, {}, color);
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
  if (auto* img = b->GetComponent<Image>()) img->color = color;
  if (!label.empty()) {
    Text* t = ui::CreateText("Label", b->transform(), label, size);
    t->fontSize = static_cast<int>(size.y * 0.42f);
    t->alignment = TextAnchor::MiddleCenter;
    t->color = kInk;
    t->raycastTarget = false;
    RectTransform::Of(t->gameObject())->Stretch();
  }
  return b;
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
