#pragma once
#include "engine/core/world_slot.h"
#include "engine/ui/event_interfaces.h"
#include "game/framework/nv_behaviour.h"
#include "game/base/save_keys.h"

namespace cf {

class Image;
class Text;

// The candy button of the team menu. Dragging it onto a slot gives that
// monster one level for one candy; it shows the count left and disappears at 0.
class CandyPexUI : public NVBehaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  // The one candy button of this game session, set on creation.
  static inline WorldSlot<CandyPexUI> Instance;

  static inline const std::string& ITEM = ItemName::CANDYPEX;

  Vector3 InitPos;
  // The ghost under the finger; while it is active a drop on a slot is a candy drop.
  Ref<GameObject> fakeView;
  Ref<Image> image;
  Ref<Image> iconCandyPex;
  Ref<Image> iconNBCandyPex;
  Ref<Text> text;

  void Awake() override;
  void OnDestroy() override;

  // Hidden with no candy left, else shown with the count.
  void RefreshButton();
  void FadeColor(float alpha);
  bool isDragging() const;

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // 0.1 s later (game time) the ghost goes home and the button refreshes.
  void OnEndDrag(PointerEventData& e) override;

  static int CandyCount();

 private:
  int _drags = 0;
};

// A drop target that only logs what was dropped on it.
class CandyPexOnDropUI : public NVBehaviour, public IDropHandler {
 public:
  void OnDrop(PointerEventData& e) override;
};

}  // namespace cf
