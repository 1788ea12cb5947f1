#include "game/items/ui_trade.h"

#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/items/trader.h"

namespace cf {

void UITrade::DisplayUiTrade(Trader* trader, bool tradePossible) {
  Display();
  if (!bAcceptTrade || !bDenyTrade) return;
  bAcceptTrade->onClick.RemoveAllListeners();
  bDenyTrade->onClick.RemoveAllListeners();
  Graphic* face = bAcceptTrade->targetGraphic.get();
  if (face && !_tintKnown) {
    _acceptTint = face->color;
    _tintKnown = true;
  }
  Ref<Trader> t(trader);
  Ref<UITrade> self(this);
  if (tradePossible) {
    bAcceptTrade->interactable = true;
    if (face) face->color = _acceptTint;
    bAcceptTrade->onClick.AddListener([t, self] {
      if (t) t->OnTradeAccepted();
      if (self) self->Hide();
    });
  } else {
    bAcceptTrade->interactable = false;
    if (face) face->color = DISABLED_TINT;
  }
  bAcceptTrade->RefreshState(true);
  bDenyTrade->onClick.AddListener([t, self] {
    if (t) t->OnTradeDenied();
    if (self) self->Hide();
  });
}

void UIBubble::Awake() {
  NVBehaviour::Awake();
  // Kept once: a bubble shown again while it still pops would otherwise
  // remember a half-grown size as its own.
  _initialScale = transform()->localScale();
}

void UIBubble::Start() { Hide(); }

void UIBubble::Display() {
  AMenu::Display();
  DOKill(transform());
  transform()->SetLocalScale(Vector3::zero());
  DOScale(transform(), _initialScale, POP_DURATION).SetEase(Ease::OutBounce);
}

void UIBubble::OnDestroyNotQuitting() { DOKill(transform()); }

void UiTradeBubble::DisplayTrade(const std::shared_ptr<Sprite>& wanted, const std::shared_ptr<Sprite>& proposal) {
  Display();
  if (iWanted) {
    iWanted->sprite = wanted;
    // No species asked for yet (the player owns nothing): no icon rather than a wrong one.
    iWanted->SetEnabled(wanted != nullptr);
  }
  if (iProposal) iProposal->sprite = proposal;
}

}  // namespace cf
