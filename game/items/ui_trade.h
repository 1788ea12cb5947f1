#pragma once
#include <memory>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class Image;
class Sprite;
class Trader;

// The trade menu shared by every trader: accept and deny.
class UITrade : public AMenu {
 public:
  // The in-game menu of this world, set where the in-game screen is built.
  static inline WorldSlot<UITrade> current;
  static inline const Color DISABLED_TINT{0.5f, 0.5f, 0.5f, 1};
  Ref<Button> bAcceptTrade;
  Ref<Button> bDenyTrade;

  void DisplayUiTrade(Trader* trader, bool tradePossible);

 private:
  // The accept button's own tint, put back after an impossible trade greyed it.
  Color _acceptTint = Color::white();
  bool _tintKnown = false;
};

// A speech bubble that pops up with a bounce.
class UIBubble : public AMenu {
 public:
  static constexpr float POP_DURATION = 2.0f;
  Vector3 _initialScale = Vector3::one();

  void Awake() override;
  // When first active it hides itself.
  void Start() override;
  void Display() override;
  void OnDestroyNotQuitting() override;
};

// The trader's bubble: the wanted monster's icon and the offered one's.
class UiTradeBubble : public UIBubble {
 public:
  Ref<Image> iWanted;
  Ref<Image> iProposal;
  void DisplayTrade(const std::shared_ptr<Sprite>& wanted, const std::shared_ptr<Sprite>& proposal);
};

}  // namespace cf
