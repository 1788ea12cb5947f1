/*
 * Drives a draggable candy button: a drag shows a ghost that tracks the pointer and fades the
 * button, and the drag's end undoes both after a short delay. The delay keeps isDragging true
 * while a drop is being handled, and _drags tells a delayed reset whether a newer drag has
 * started.
 */
#include "game/ui/candy_pex_ui.h"

#include <string>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/framework/data_manager.h"
#include "game/framework/inventory_items.h"

namespace cf {

int CandyPexUI::CandyCount() {
  DataManager* dm = DATAMANAGER.get();
  return dm && dm->inventoryItems ? dm->inventoryItems->GetItemCount(ITEM) : 0;
}

void CandyPexUI::Awake() {
  NVBehaviour::Awake();
  Instance = Ref<CandyPexUI>(this);
}

void CandyPexUI::OnDestroy() {
  // Only the current holder clears the slot, so a button destroyed late cannot unregister one
  // whose Awake has replaced it.
  if (Instance.get() == this) Instance.reset();
  NVBehaviour::OnDestroy();
}

void CandyPexUI::RefreshButton() {
  const int n = CandyCount();
  gameObject()->SetActive(n > 0);
  if (n > 0 && text) text->text = std::to_string(n);
}

void CandyPexUI::FadeColor(float alpha) {
  if (image) {
    Color c = image->color;
    c.a = alpha;
    image->color = c;
  }
  if (iconCandyPex) iconCandyPex->color = Color(1, 1, 1, alpha);
  // The f keeps this a float division, about 0.604; in integers 154 / 255 would be 0.
  if (iconNBCandyPex) iconNBCandyPex->color = Color(154 / 255.0f, 0, 1, alpha);
}

bool CandyPexUI::isDragging() const { return fakeView && fakeView->activeSelf(); }

void CandyPexUI::OnBeginDrag(PointerEventData&) {
  ++_drags;
  if (fakeView) fakeView->SetActive(true);
  FadeColor(0.5f);
  InitPos = transform()->position();
}

void CandyPexUI::OnDrag(PointerEventData& e) {
  if (fakeView) fakeView->transform()->SetPosition(Vector3(e.position.x, e.position.y, 0));
}

void CandyPexUI::OnEndDrag(PointerEventData&) {
  Ref<CandyPexUI> self(this);
  // If drag 1 ends and drag 2 begins before the callback, _drags is 2 against a captured 1, and
  // the reset is left to drag 2's end.
  const int drag = _drags;
  InvokeCallback(0.1f, [self, drag] {
    CandyPexUI* c = self.get();
    if (!c) return;
    // A new drag begun within the 0.1 s keeps its ghost, or its drop would not count.
    if (c->_drags != drag) return;
    if (c->fakeView) {
      c->fakeView->SetActive(false);
      c->fakeView->transform()->SetPosition(c->InitPos);
    }
    c->FadeColor(1);
    c->RefreshButton();
  });
}

void CandyPexOnDropUI::OnDrop(PointerEventData& e) {
  Debug::Log("[CandyPexOnDropUI] dropped " + (e.pointerDrag ? e.pointerDrag->name : std::string("nothing")));
}

}  // namespace cf
