#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_event_data.h"

namespace cf {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class GraphicRaycaster;
class LayoutGroup;
class RectMask2D;
class Selectable;
struct Touch;

// The UI of one world: hit testing, pointer events, layout and draw order.
//
// Once per frame, in the Input phase right after the input snapshot (before
// gestures), it runs the layout pass and then turns each touch into pointer
// events for the topmost graphic under it:
//   press:   enter (to the hovered chain), pointer down (nearest handler
//            up the hierarchy; without one the nearest click handler becomes
//            the pressed object), potential drag init on the nearest drag handler;
//   move:    enter / exit; once the finger is pixelDragThreshold from the
//            press point, begin drag then drag on every later move (a pressed
//            object that is not the dragged one gets its pointer up then and
//            will not click);
//   release: pointer up on the pressed object, click when released over it,
//            drop on the nearest drop handler under the finger when a drag was
//            in progress, end drag on the dragged object, exit.
// A cancelled touch gets pointer up and end drag, but no click and no drop.
// Every finger (and the mouse, as finger kMouseFingerId) is a separate pointer.
//
// Hit testing: root screen-space canvases with an enabled GraphicRaycaster,
// highest sortingOrder first; inside a canvas, reverse draw order (later
// siblings and children above their parents). Only enabled graphics with
// raycastTarget on active objects count, not under a canvas group with
// blocksRaycasts off, and inside every mask above them.
//
// The layout pass (canvas placement, size fitters, layout groups) also runs
// before Render, together with tint fades, so what is drawn is laid out.
class EventSystem : public WorldModule {
 public:
  explicit EventSystem(World& w);
  ~EventSystem() override;
  static EventSystem& Of(World& w) { return w.Module<EventSystem>(); }
  static EventSystem* Find(World& w) { return w.FindModule<EventSystem>(); }
  // The current world's event system.
  static EventSystem& current();

  // Distance in screen pixels a finger moves before a drag begins.
  float pixelDragThreshold = 10.0f;

  // ---- Hit testing ---------------------------------------------------------
  RaycastResult Raycast(Vector2 screenPoint);
  // Every hit, topmost first.
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out);
  // Whether something on the object or above it handles presses or drags.
  static bool IsInteractive(GameObject* go);
  bool IsPointerOverInteractive(Vector2 screenPoint);
  // Whether the pointer is over a UI object right now (mouse by default).
  bool IsPointerOverGameObject(int pointerId = -1) const;
  const PointerEventData* GetPointerEventData(int pointerId) const;

  // ---- Layout and drawing -----------------------------------------------------
  // Places root canvases and lays out size fitters and layout groups. The
  // rectangle tree is walked (active objects only) when the hierarchy changed
  // since the last pass, or after MarkLayoutDirty; rectangle setters sync their
  // own subtree at once.
  void UpdateLayout();
  void MarkLayoutDirty() { layoutDirty_ = true; }
  struct DrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the root canvas
    Rect clip;                 // screen-space clip rectangle when clipped
    bool clipped = false;
  };
  // Graphics in draw order (root canvases by sortingOrder; hierarchy order
  // inside). Screen-space canvases only unless asked. Runs the layout pass first.
  void CollectDrawList(std::vector<DrawItem>& out, bool includeWorldSpace = false);
  // Root canvases in draw order.
  std::vector<Canvas*> RootCanvases(bool includeWorldSpace = false) const;

  // ---- Per frame -----------------------------------------------------------------
  void Process();      // Input phase
  void LateProcess();  // before Render

  // ---- Registration (components call these) ------------------------------------------
  void RegisterCanvas(Canvas* c);
  void UnregisterCanvas(Canvas* c);
  void RegisterSelectable(Selectable* s);
  void UnregisterSelectable(Selectable* s);
  void RegisterLayoutGroup(LayoutGroup* g);
  void UnregisterLayoutGroup(LayoutGroup* g);
  void RegisterFitter(ContentSizeFitter* f);
  void UnregisterFitter(ContentSizeFitter* f);
  void RegisterFade(Graphic* g);

 private:
  struct Visit;
  void ProcessTouch(const Touch& t);
  void Press(PointerEventData& d, GameObject* over);
  void Release(PointerEventData& d, Ref<GameObject> over, bool cancelled);
  void ProcessDrag(PointerEventData& d);
  void HandleEnterExit(PointerEventData& d, GameObject* newEnter);
  void Walk(GameObject* go, Visit& v, Rect clip, bool clipped);  // drawing
  struct HitTree;
  HitTree& HitTreeOf(Canvas* c);
  void RootCanvasesInto(std::vector<Canvas*>& out, bool includeWorldSpace) const;
  void RefreshSelectables();
  void BuildHitTree(HitTree& tree, GameObject* go, GameObject* root, std::uint32_t parent);
  void HitWalk(const HitTree& tree, Visit& v);
  template <typename T>
  static void Prune(std::vector<Ref<T>>& v);

  World& world_;
  World::HookId inputHook_ = 0, renderHook_ = 0;
  std::map<int, std::unique_ptr<PointerEventData>> pointers_;
  // Fingers that went down this frame, and whether they went to the UI.
  std::map<int, bool> claims_;
  std::vector<Ref<Canvas>> canvases_;
  // The active, enabled root canvases among them, as of rootsVersion_, kept in draw order.
  mutable std::vector<Ref<Canvas>> roots_;
  mutable std::uint64_t rootsVersion_ = 0;
  mutable bool rootsKnown_ = false;
  std::vector<Ref<Selectable>> selectables_;
  std::vector<Ref<LayoutGroup>> groups_;
  std::vector<Ref<ContentSizeFitter>> fitters_;
  std::vector<Ref<Graphic>> fading_;
  long claimsFrame_ = -1;
  // What the last layout pass saw: the hierarchy version and the root canvases then.
  std::uint64_t layoutVersion_ = 0;
  bool layoutDirty_ = true;
  std::vector<Ref<Canvas>> layoutRoots_;
  // The active fitters and groups by depth, as of layoutOrderVersion_.
  std::vector<std::pair<int, ContentSizeFitter*>> layoutFitters_;
  std::vector<std::pair<int, LayoutGroup*>> layoutGroups_;
  std::uint64_t layoutOrderVersion_ = 0;
  bool layoutOrderKnown_ = false;
  // What a hit test visits under each root canvas (the active objects and
  // their enabled groups, mask and graphics, in walk order), kept until the
  // world's structure moves; fields and positions are read fresh each test.
  struct HitNode {
    GameObject* go = nullptr;
    std::uint32_t parent = 0;  // index, or kNoParent
    std::uint32_t end = 0;     // one past the last of its subtree
    std::uint32_t groups = 0, groupCount = 0;
    std::uint32_t graphics = 0, graphicCount = 0;
    RectMask2D* mask = nullptr;
  };
  struct HitTree {
    GraphicRaycaster* raycaster = nullptr;  // the canvas's, as of hitTreesVersion_
    bool built = false;                     // the nodes are made on the first hit test that needs them
    std::vector<HitNode> nodes;
    std::vector<CanvasGroup*> groups;
    std::vector<Graphic*> graphics;
  };
  static constexpr std::uint32_t kNoParent = 0xffffffffu;
  std::map<const Canvas*, HitTree> hitTrees_;
  std::uint64_t hitTreesVersion_ = 0;
  std::vector<char> hitBlocks_;
  // Storage kept between frames for lists a pass fills and empties again.
  std::vector<Canvas*> rootsScratch_, raycastRoots_;
  std::vector<RaycastResult> raycastHits_;
  // Registrations made while the selectables are refreshed, applied after it.
  struct SelectableEdit {
    Ref<Selectable> selectable;
    bool add = false;
  };
  std::vector<SelectableEdit> selectableEdits_;
  int refreshing_ = 0;  // refreshes in progress
  // The structure version the registration lists were last pruned at.
  std::uint64_t prunedVersion_ = 0;
  bool prunedKnown_ = false;
};

}  // namespace cf
