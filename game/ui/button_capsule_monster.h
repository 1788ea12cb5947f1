#pragma once
#include <memory>

#include "engine/tween/tween.h"
#include "engine/ui/event_interfaces.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class Image;
class MenuInventory;
class MonsterLevelUI;
class Sprite;
struct DataMonster;

// One slot of the team menu: a monster's icon, level and evolution gauge, and
// the evolve buttons once its level is high enough. Dragging a slot onto
// another swaps the two records; a candy dropped on it gives a level.
class ButtonCapsuleMonster : public NVBehaviour,
                             public IPointerDownHandler,
                             public IPointerUpHandler,
                             public IDragHandler,
                             public IEndDragHandler,
                             public IDropHandler {
 public:
  Ref<Image> image;
  Ref<Image> iconMonster;
  // The species shown; it changes when the slot takes part in an exchange.
  int id = 0;
  // The slot's index into the roster; fixed for the slot's life.
  int indexArray = 0;
  Ref<GameObject> evolveJauge;
  Ref<Image> imageEvolve;
  Ref<Button> evolveButton;
  Ref<Image> rewardEvolve;
  Ref<Button> bSuperEvolve;
  Ref<GameObject> superEvolveJauge;
  Ref<Image> imageSuperEvolve;
  Ref<GameObject> iSuperEvolve;
  Ref<MonsterLevelUI> _monsterLevelUI;
  // The menu the slot belongs to (the in-game screen's menu when unset).
  Ref<MenuInventory> menu;

  // On creation: takes the level label among its children.
  void Awake() override;
  void OnDestroy() override;

  void InitCapsule(int idMonster, int index);
  void RefreshUI();
  void UpdateComponent();
  // The same for another species (the drag ghost shows the pressed slot's).
  void UpdateComponent(int id);
  void CheckEvolve(int id);
  void FadeColor(float alpha);
  void ChangeSprite(const std::shared_ptr<Sprite>& s);

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnDrop(PointerEventData& e) override;

  // The first roster record of this slot's species, or none.
  DataMonster* SlotRecord() const;
  // The record at this slot's index, or none.
  DataMonster* IndexRecord() const;

 private:
  MenuInventory* Menu() const;
  void OnEvolveClick();
  void OnSuperEvolveClick();
  void CandyDrop();
  void SetFill(Image* fill, int threshold);
  Tween _evolveAnim;
  float _lastFill = 0;
};

}  // namespace cf
