#pragma once
#include "engine/core/engine.h"

namespace cf {

// The publisher's settings panel. Show() activates its content.
class SettingManager : public Component {
 public:
  static inline const Color COLOR_ON{1, 1, 1, 1};
  static inline const Color COLOR_OFF{0.7f, 0.7f, 0.7f, 1};

  Ref<GameObject> content;

  int executionOrder() const override { return -10; }
  void Awake() override;
  void Show();
  void Close();
  bool shown() const { return content && content->activeSelf(); }
};

}  // namespace cf
