/*
 * Turns touches into pointer events for UI objects, and keeps the layout and draw order that hit
 * testing and drawing depend on. In the Input phase it lays out the canvases, hit tests the
 * touches, delivers press, drag, release and hover events, then refreshes the selectables; in the
 * Render phase it lays out again and advances fades. Canvas order, hit trees and layout order are
 * cached against the world's version counters, while fields such as sortingOrder and raycastTarget
 * are read when needed. Handlers may destroy objects, so targets are held as handles that can turn
 * empty.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/execute_events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"

namespace cf {

namespace {
// Number of ancestors: 0 for a root object, 2 for its grandchild. Layout order and hover exits
// sort by it.
int Depth(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}

// Rectangles that do not meet give a zero size, not a negative one: spans 0 to 100 and 150 to 200
// give x0 = 150, x1 = 100 and width max(0, -50) = 0.
Rect Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

GameObject* ParentObject(GameObject* g) {
  Transform* p = g->transform()->parent();
  return p ? p->gameObject() : nullptr;
}
}  // namespace

// State of one canvas's walk. It is passed by reference, so depth counts on across subtrees,
// whereas Walk passes the clip by value and siblings do not affect each other's.
struct EventSystem::Visit {
  Vector2 point;  // hit testing
  Canvas* canvas = nullptr;
  GameObject* root = nullptr;
  int depth = 0;
  std::vector<RaycastResult>* hits = nullptr;
  std::vector<DrawItem>* draws = nullptr;
};

// Both hooks and the query capture this, so the destructor has to take back all three.
EventSystem::EventSystem(World& w) : world_(w) {
  InputModule& input = InputModule::Of(w);
  inputHook_ = w.AddHook(
      FramePhase::Input, [this] { Process(); }, kUIEventHookOrder);
  renderHook_ = w.AddHook(
      FramePhase::Render, [this] { LateProcess(); }, -100);
  input.SetPointerOverUIQuery([this](int fingerId, Vector2 pos) {
    // A finger that began this frame keeps the answer taken before its press handlers ran, even if
    // they removed the UI under it. Otherwise the question costs a fresh hit test.
    if (claimsFrame_ == world_.time().frameCount) {
      auto it = claims_.find(fingerId);
      if (it != claims_.end()) return it->second;
    }
    return IsPointerOverInteractive(pos);
  });
}

EventSystem::~EventSystem() {
  world_.RemoveHook(inputHook_);
  world_.RemoveHook(renderHook_);
  if (auto* input = world_.FindModule<InputModule>()) input->SetPointerOverUIQuery(nullptr);
}

EventSystem& EventSystem::current() { return Of(World::Current()); }

template <typename T>
void EventSystem::Prune(std::vector<Ref<T>>& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const Ref<T>& r) { return !r; }), v.end());
}

namespace {
template <typename T>
void AddUnique(std::vector<Ref<T>>& v, T* x) {
  for (auto& r : v)
    if (r.get() == x) return;
  v.emplace_back(x);
}
template <typename T>
void Remove(std::vector<Ref<T>>& v, T* x) {
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref<T>& r) { return !r || r.get() == x; }), v.end());
}
}  // namespace

void EventSystem::RegisterCanvas(Canvas* c) {
  AddUnique(canvases_, c);
  // Two caches depend on canvases_: the roots that UpdateLayout places and the sorted roots_. Both
  // are made stale, whatever the version counters say.
  layoutDirty_ = true;
  rootsKnown_ = false;
}
void EventSystem::UnregisterCanvas(Canvas* c) {
  Remove(canvases_, c);
  layoutDirty_ = true;
  rootsKnown_ = false;
}
// While the selectables are refreshed the list stands still: what a refresh
// adds or removes is applied after it, in order.
void EventSystem::RegisterSelectable(Selectable* s) {
  if (refreshing_)
    selectableEdits_.push_back({Ref<Selectable>(s), true});
  else
    AddUnique(selectables_, s);
}
void EventSystem::UnregisterSelectable(Selectable* s) {
  if (refreshing_)
    selectableEdits_.push_back({Ref<Selectable>(s), false});
  else
    Remove(selectables_, s);
}
void EventSystem::RegisterLayoutGroup(LayoutGroup* g) {
  AddUnique(groups_, g);
  layoutOrderKnown_ = false;
}
void EventSystem::UnregisterLayoutGroup(LayoutGroup* g) {
  Remove(groups_, g);
  layoutOrderKnown_ = false;
}
void EventSystem::RegisterFitter(ContentSizeFitter* f) {
  AddUnique(fitters_, f);
  layoutOrderKnown_ = false;
}
void EventSystem::UnregisterFitter(ContentSizeFitter* f) {
  Remove(fitters_, f);
  layoutOrderKnown_ = false;
}
// LateProcess takes a graphic off the list once its fade has ended or it is destroyed.
void EventSystem::RegisterFade(Graphic* g) { AddUnique(fading_, g); }

// ---- Canvases, layout, drawing ------------------------------------------------

std::vector<Canvas*> EventSystem::RootCanvases(bool includeWorldSpace) const {
  std::vector<Canvas*> out;
  RootCanvasesInto(out, includeWorldSpace);
  return out;
}

// Fills out from back to front, so the last entry is the topmost canvas. Drawing goes through it
// forwards, RaycastAll backwards.
void EventSystem::RootCanvasesInto(std::vector<Canvas*>& out, bool includeWorldSpace) const {
  // Which canvases are active, enabled and roots only moves with the world's
  // structure; the render mode and sorting order are read each time.
  if (const std::uint64_t version = world_.structureVersion(); !rootsKnown_ || version != rootsVersion_) {
    roots_.clear();
    for (auto& r : canvases_)
      if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) roots_.emplace_back(c);
    rootsVersion_ = version;
    rootsKnown_ = true;
  }
  // roots_ is kept in draw order: the order is total (creation breaks ties), so
  // the list is sorted again only when a sorting order moved.
  auto before = [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationIndex() < b->creationIndex();
  };
  // Comparing neighbours is enough to prove the order. Sorting orders 0, 5, 2 fail at the third
  // canvas, because 5 does not come before 2, and bring on a full sort.
  const Canvas* last = nullptr;
  bool sorted = true;
  for (auto& r : roots_) {
    const Canvas* c = r.get();
    if (!c) continue;
    if (last && !before(last, c)) {
      sorted = false;
      break;
    }
    last = c;
  }
  if (!sorted) {
    // The comparison dereferences both canvases, so empty handles must go before the sort.
    Prune(roots_);
    std::sort(roots_.begin(), roots_.end(),
              [&](const Ref<Canvas>& a, const Ref<Canvas>& b) { return before(a.get(), b.get()); });
  }
  out.clear();
  for (auto& r : roots_) {
    Canvas* c = r.get();
    if (!c || (!includeWorldSpace && !c->isScreenSpace())) continue;
    out.push_back(c);
  }
}

void EventSystem::UpdateLayout() {
  // Only a destruction empties a handle, and every destruction moves the structure.
  if (const std::uint64_t structure = world_.structureVersion(); !prunedKnown_ || structure != prunedVersion_) {
    Prune(canvases_);
    Prune(groups_);
    Prune(fitters_);
    Prune(selectables_);
    prunedVersion_ = structure;
    prunedKnown_ = true;
  }
  // Read before any canvas is placed or any layout step runs, so a change made during this pass
  // still differs from layoutVersion_ in the next one.
  const std::uint64_t version = world_.hierarchyVersion();
  const bool changed = layoutDirty_ || version != layoutVersion_;
  if (changed) {
    layoutRoots_.clear();
    // World-space roots are listed as well, so a canvas whose renderMode changes later is picked
    // up by the test below without a rebuild.
    RootCanvasesInto(rootsScratch_, true);
    for (Canvas* c : rootsScratch_) layoutRoots_.emplace_back(c);
  }
  layoutVersion_ = version;
  layoutDirty_ = false;
  const Canvas::ScreenShape screen = Canvas::ScreenShape::Now();
  for (auto& r : layoutRoots_)
    if (Canvas* c = r.get(); c && c->isScreenSpace() && c->isActiveAndEnabled()) c->PlaceOnScreen(changed, screen);

  // Sizes bottom-up, then positions top-down. Which fitters and groups are
  // active, and how deep, only moves with the world's structure.
  if (const std::uint64_t structure = world_.structureVersion();
      !layoutOrderKnown_ || structure != layoutOrderVersion_) {
    layoutFitters_.clear();
    // The handles are used unchecked here, which relies on the prune at the top of the pass.
    for (auto& r : fitters_)
      if (r->isActiveAndEnabled()) layoutFitters_.emplace_back(Depth(r->transform()), r.get());
    // Deepest first: a fitter at depth 5 runs before one at depth 3, which can then measure a
    // child whose size is settled. Equal depths keep registration order.
    std::stable_sort(layoutFitters_.begin(), layoutFitters_.end(), [](auto& a, auto& b) { return a.first > b.first; });
    layoutGroups_.clear();
    for (auto& r : groups_)
      if (r->isActiveAndEnabled()) layoutGroups_.emplace_back(Depth(r->transform()), r.get());
    // Shallowest first, the reverse of the fitters, so an outer group has placed its children
    // before a group among them arranges its own.
    std::stable_sort(layoutGroups_.begin(), layoutGroups_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    layoutOrderVersion_ = structure;
    layoutOrderKnown_ = true;
  }
  // Copies: a layout step may change the structure, and these lists with it.
  const auto fit = layoutFitters_;
  for (auto& entry : fit) {
    ContentSizeFitter* f = entry.second;
    world_.Guard("layout", [&] { f->SetLayout(); });
  }
  const auto lay = layoutGroups_;
  for (auto& entry : lay) {
    LayoutGroup* g = entry.second;
    world_.Guard("layout", [&] { g->LayoutIfChanged(); });
  }
}

void EventSystem::Walk(GameObject* go, Visit& v, Rect clip, bool clipped) {
  if (!go->activeInHierarchy()) return;
  // The root was already found enabled when the roots were listed. A disabled canvas further down
  // hides its whole subtree.
  if (go != v.root)
    if (auto* nested = go->GetComponent<Canvas>(); nested && !nested->enabled()) return;
  RectMask2D* mask = nullptr;
  go->ForEachComponent<RectMask2D>([&](RectMask2D* m) {
    if (!mask && m->enabled()) mask = m;
  });
  const auto* visibleMask = dynamic_cast<const Mask*>(mask);
  go->ForEachComponent<Graphic>([&](Graphic* g) {
    if (!g->enabled()) return;
    // A mask with its graphic hidden keeps all graphics on its object out of the list, but still
    // clips the children.
    if (visibleMask && !visibleMask->showMaskGraphic) return;
    v.depth++;
    // The clip stored here comes from the ancestors. The object's own mask is applied only
    // afterwards, so it cuts the children and not the graphics beside it.
    v.draws->push_back(DrawItem{g, v.canvas, clip, clipped});
  });
  if (mask) {
    Rect r = mask->clipRect();
    clip = clipped ? Intersect(clip, r) : r;
    clipped = true;
  }
  for (Transform* c : go->transform()->children()) Walk(c->gameObject(), v, clip, clipped);
}

void EventSystem::CollectDrawList(std::vector<DrawItem>& out, bool includeWorldSpace) {
  UpdateLayout();
  for (Canvas* c : RootCanvases(includeWorldSpace)) {
    Visit v;
    v.canvas = c;
    v.root = c->gameObject();
    v.draws = &out;
    Walk(c->gameObject(), v, Rect{}, false);
  }
}

// ---- Hit testing -----------------------------------------------------------------

// The same choices Walk makes before it reads any field or position.
void EventSystem::BuildHitTree(HitTree& tree, GameObject* go, GameObject* root, std::uint32_t parent) {
  if (!go->activeInHierarchy()) return;
  if (go != root)
    if (auto* nested = go->GetComponent<Canvas>(); nested && !nested->enabled()) return;
  // Nodes are stored parent first, followed by the whole subtree. For a root with children A and
  // B, where A has one child, the indices are root 0, A 1, A's child 2 and B 3, and A's end is 3.
  const auto index = static_cast<std::uint32_t>(tree.nodes.size());
  HitNode node;
  node.go = go;
  node.parent = parent;
  // Groups and graphics of all nodes share two flat arrays. A node's own entries are pushed before
  // its children are visited, so a start and a count describe them.
  node.groups = static_cast<std::uint32_t>(tree.groups.size());
  go->ForEachComponent<CanvasGroup>([&](CanvasGroup* cg) {
    if (cg->enabled()) tree.groups.push_back(cg);
  });
  node.groupCount = static_cast<std::uint32_t>(tree.groups.size()) - node.groups;
  go->ForEachComponent<RectMask2D>([&](RectMask2D* m) {
    if (!node.mask && m->enabled()) node.mask = m;
  });
  node.graphics = static_cast<std::uint32_t>(tree.graphics.size());
  go->ForEachComponent<Graphic>([&](Graphic* g) {
    if (g->enabled()) tree.graphics.push_back(g);
  });
  node.graphicCount = static_cast<std::uint32_t>(tree.graphics.size()) - node.graphics;
  tree.nodes.push_back(node);
  for (Transform* c : go->transform()->children()) BuildHitTree(tree, c->gameObject(), root, index);
  // Indexed again instead of through a kept reference, since the recursion may have reallocated
  // the vector.
  tree.nodes[index].end = static_cast<std::uint32_t>(tree.nodes.size());
}

EventSystem::HitTree& EventSystem::HitTreeOf(Canvas* c) {
  // A tree holds for one structure version only: any change discards them all, and each is rebuilt
  // when its canvas is next hit tested.
  if (const std::uint64_t version = world_.structureVersion(); version != hitTreesVersion_) {
    hitTrees_.clear();
    hitTreesVersion_ = version;
  }
  auto [it, made] = hitTrees_.try_emplace(c);
  // Looked up before the tree is built, so RaycastAll can pass over a canvas without a raycaster
  // and build no nodes for it.
  if (made) it->second.raycaster = c->gameObject()->GetComponent<GraphicRaycaster>();
  return it->second;
}

// Walk's hit test over the kept tree: a mask that refuses the point skips its subtree.
void EventSystem::HitWalk(const HitTree& tree, Visit& v) {
  const std::size_t n = tree.nodes.size();
  // Runs parallel to the nodes. A parent comes before its children, so its entry is already
  // written in this walk; old values left in skipped subtrees are not read.
  hitBlocks_.resize(n);
  for (std::size_t i = 0; i < n;) {
    const HitNode& node = tree.nodes[i];
    bool blocks = node.parent == kNoParent || hitBlocks_[node.parent];
    for (std::uint32_t k = 0; k < node.groupCount; ++k) {
      const CanvasGroup* cg = tree.groups[node.groups + k];
      // A group that ignores its parents starts afresh: below an ancestor with blocksRaycasts
      // false, its own true gives true, where a plain group would give false.
      blocks = cg->ignoreParentGroups ? cg->blocksRaycasts : (blocks && cg->blocksRaycasts);
    }
    hitBlocks_[i] = blocks;
    // The refusal also covers the graphics on the mask's own object; end leads to the next node
    // outside the subtree.
    if (node.mask && !node.mask->IsRaycastLocationValid(v.point)) {
      i = node.end;
      continue;
    }
    for (std::uint32_t k = 0; k < node.graphicCount; ++k) {
      Graphic* g = tree.graphics[node.graphics + k];
      // Graphics that take no hits are counted too, so depth follows the draw order of the visited
      // nodes and not the number of hits.
      const int depth = v.depth++;
      if (g->raycastTarget && blocks && g->Raycast(v.point)) {
        RaycastResult r;
        r.gameObject = node.go;
        r.graphic = g;
        r.screenPosition = v.point;
        r.sortingOrder = v.canvas->sortingOrder;
        r.depth = depth;
        v.hits->push_back(r);
      }
    }
    ++i;
  }
}

void EventSystem::RaycastAll(Vector2 p, std::vector<RaycastResult>& out) {
  out.clear();
  std::vector<Canvas*> roots;
  // The buffer leaves the member while in use, so a nested call would work on a different vector,
  // and goes back at the end so its memory is reused.
  roots.swap(raycastRoots_);
  RootCanvasesInto(roots, false);
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    Canvas* c = *it;
    HitTree& tree = HitTreeOf(c);
    if (!tree.raycaster || !tree.raycaster->enabled()) continue;
    if (!tree.built) {
      BuildHitTree(tree, c->gameObject(), c->gameObject(), kNoParent);
      tree.built = true;
    }
    Visit v;
    v.point = p;
    v.canvas = c;
    v.root = c->gameObject();
    v.hits = &out;
    // A canvas's hits come in draw order; the topmost goes first.
    const std::size_t first = out.size();
    HitWalk(tree, v);
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
  }
  raycastRoots_.swap(roots);
}

RaycastResult EventSystem::Raycast(Vector2 p) {
  std::vector<RaycastResult> hits;
  hits.swap(raycastHits_);
  RaycastAll(p, hits);
  RaycastResult top = hits.empty() ? RaycastResult{} : hits.front();
  hits.clear();
  raycastHits_.swap(hits);
  return top;
}

// Enter, exit and drop handlers do not count: an object with only those can be hit without
// claiming the finger for the UI.
bool EventSystem::IsInteractive(GameObject* go) {
  if (!go) return false;
  using namespace ExecuteEvents;
  return GetEventHandler<IPointerDownHandler>(go) || GetEventHandler<IPointerUpHandler>(go) ||
         GetEventHandler<IPointerClickHandler>(go) || GetEventHandler<IInitializePotentialDragHandler>(go) ||
         GetEventHandler<IBeginDragHandler>(go) || GetEventHandler<IDragHandler>(go) ||
         GetEventHandler<IEndDragHandler>(go);
}

bool EventSystem::IsPointerOverInteractive(Vector2 p) {
  RaycastResult hit = Raycast(p);
  return hit.isValid() && IsInteractive(hit.gameObject.get());
}

// Answers from the hover state kept for the finger, without a new hit test. A released finger has
// no entry and gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && static_cast<bool>(it->second->pointerEnter);
}

const PointerEventData* EventSystem::GetPointerEventData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

// ---- Pointer events ----------------------------------------------------------------

void EventSystem::Process() {
  const long frame = world_.time().frameCount;
  if (claimsFrame_ != frame) {
    claims_.clear();
    claimsFrame_ = frame;
  }
  // Comes before the touches so that they are tested against current positions.
  UpdateLayout();
  InputModule& input = InputModule::Of(world_);
  const std::vector<Touch> touches = input.touches();
  for (const Touch& t : touches) ProcessTouch(t);
  // A pointer whose finger disappeared without an end is let go, as cancelled.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (input.FindTouch(it->first)) {
      ++it;
      continue;
    }
    // The empty target and the cancelled flag rule out a click or drop, yet the pressed object
    // still gets its up event, a running drag its end, and hovered objects their exit.
    Release(*it->second, Ref<GameObject>(), true);
    it = pointers_.erase(it);
  }
  RefreshSelectables();
}

// Every selectable there was when it began (a refresh may add or remove some:
// see RegisterSelectable).
void EventSystem::RefreshSelectables() {
  // A counter and not a flag, so that with nested calls only the outermost applies the queued
  // edits. Doing it in a destructor covers a refresh that throws as well.
  ++refreshing_;
  struct Done {
    EventSystem& es;
    ~Done() {
      if (--es.refreshing_ > 0) return;
      std::vector<SelectableEdit> edits;
      edits.swap(es.selectableEdits_);
      for (auto& e : edits) {
        Selectable* s = e.selectable.get();
        if (!s) continue;
        if (e.add)
          AddUnique(es.selectables_, s);
        else
          Remove(es.selectables_, s);
      }
    }
  } done{*this};
  for (auto& s : selectables_)
    if (Selectable* live = s.get()) live->RefreshState(false);
}

void EventSystem::LateProcess() {
  // Laid out again to take in UI changes made since the Input phase.
  UpdateLayout();
  RefreshSelectables();
  const float dt = world_.time().deltaTime, udt = world_.time().unscaledDeltaTime;
  // A copy, so a fade registered while another advances cannot invalidate the loop. The erase
  // below works on the real list and keeps the new fade if it is running.
  auto fades = fading_;
  for (auto& r : fades)
    if (Graphic* g = r.get()) g->AdvanceFade(dt, udt);
  fading_.erase(
      std::remove_if(fading_.begin(), fading_.end(), [](const Ref<Graphic>& r) { return !r || !r->isFading(); }),
      fading_.end());
}

void EventSystem::ProcessTouch(const Touch& t) {
  auto& slot = pointers_[t.fingerId];
  bool fresh = false;
  if (!slot) {
    slot = std::make_unique<PointerEventData>();
    slot->pointerId = t.fingerId;
    slot->position = t.position;
    fresh = true;
  }
  PointerEventData& d = *slot;
  d.Reset();
  // Worked out before position is overwritten. A move from (10, 20) to (14, 17) gives (4, -3); a
  // new finger has no earlier position, so it gets zero.
  d.delta = (t.phase == TouchPhase::Began || fresh) ? Vector2{} : t.position - d.position;
  d.position = t.position;
  d.button = PointerEventData::InputButton::Left;
  RaycastResult hit = Raycast(t.position);
  d.pointerCurrentRaycast = hit;
  Ref<GameObject> over = hit.gameObject;
  if (t.phase == TouchPhase::Began) {
    // Recorded before Press, so a handler that asks about this finger already gets the claim.
    claims_[t.fingerId] = over && IsInteractive(over.get());
    d.pointerPressRaycast = hit;
    Press(d, over.get());
  }
  if (t.ended()) {
    // An ending touch goes straight to its release: the last movement updates position and delta
    // but sends no OnDrag.
    Release(d, over, t.phase == TouchPhase::Canceled);
    pointers_.erase(t.fingerId);
    return;
  }
  // If a press handler destroyed the target, the handle is empty by now and this call ends the
  // hover.
  HandleEnterExit(d, over.get());
  ProcessDrag(d);
}

void EventSystem::Press(PointerEventData& d, GameObject* overRaw) {
  using namespace ExecuteEvents;
  Ref<GameObject> over(overRaw);
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  // Hover is brought up to date first, so enter events come before the down event.
  if (d.pointerEnter.get() != over.get()) HandleEnterExit(d, over.get());

  // Handles taken before the handlers run: a handler may destroy what it sits on.
  Ref<GameObject> pressedRef(GetEventHandler<IPointerDownHandler>(over.get()));
  // Without a down handler the click handler becomes the pressed object, so a component that only
  // implements clicks can still match in Release.
  if (GameObject* p = pressedRef.get())
    Execute<IPointerDownHandler>(p, d, &IPointerDownHandler::OnPointerDown);
  else
    pressedRef = GetEventHandler<IPointerClickHandler>(over.get());

  const float now = static_cast<float>(world_.time().unscaledTime);
  if (pressedRef && pressedRef == d.lastPress && now - d.clickTime < 0.3f)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressedRef;
  d.rawPointerPress = over;
  // Looked up after the down handlers have run, so it takes in what they changed.
  d.pointerDrag = GetEventHandler<IDragHandler>(over.get());
  if (GameObject* drag = d.pointerDrag.get())
    Execute<IInitializePotentialDragHandler>(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

// The order of events is up, click, drop, end of drag, then exits; pointerPress is already empty
// when OnEndDrag runs.
void EventSystem::Release(PointerEventData& d, Ref<GameObject> over, bool cancelled) {
  using namespace ExecuteEvents;
  Execute<IPointerUpHandler>(d.pointerPress.get(), d, &IPointerUpHandler::OnPointerUp);
  GameObject* upHandler = GetEventHandler<IPointerClickHandler>(over.get());
  // The release must resolve to the pressed object: press A and lift over B, and A gets its up
  // event but no click.
  if (!cancelled && d.pointerPress && d.pointerPress.get() == upHandler && d.eligibleForClick)
    Execute<IPointerClickHandler>(d.pointerPress.get(), d, &IPointerClickHandler::OnPointerClick);
  // Sent while pointerDrag and dragging are still set, so the drop target can see what is being
  // dropped.
  if (!cancelled && d.pointerDrag && d.dragging) ExecuteHierarchy<IDropHandler>(over.get(), d, &IDropHandler::OnDrop);
  d.eligibleForClick = false;
  d.lastPress = d.pointerPress;
  d.pointerPress.reset();
  d.rawPointerPress.reset();
  if (d.pointerDrag && d.dragging) Execute<IEndDragHandler>(d.pointerDrag.get(), d, &IEndDragHandler::OnEndDrag);
  d.dragging = false;
  d.pointerDrag.reset();
  HandleEnterExit(d, nullptr);
}

void EventSystem::ProcessDrag(PointerEventData& d) {
  using namespace ExecuteEvents;
  if (!d.IsPointerMoving() || !d.pointerDrag) return;
  if (!d.dragging) {
    const float thr = pixelDragThreshold;
    // Measured from the press position, so slow movement adds up, and compared as squares to avoid
    // a root. With a threshold of 10, an offset of (6, 8) gives 36 + 64 = 100 and starts the drag.
    if (!d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >= thr * thr) {
      // OnBeginDrag runs with dragging still false; the first OnDrag follows in the same call.
      Execute<IBeginDragHandler>(d.pointerDrag.get(), d, &IBeginDragHandler::OnBeginDrag);
      d.dragging = true;
    }
  }
  if (!d.dragging) return;
  if (d.pointerPress && d.pointerPress.get() != d.pointerDrag.get()) {
    // Dragging something else than what was pressed: the press is over.
    Execute<IPointerUpHandler>(d.pointerPress.get(), d, &IPointerUpHandler::OnPointerUp);
    // With these cleared, Release sends neither a second up event nor a click.
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.rawPointerPress.reset();
  }
  // Asked again because the begin or up handler may have destroyed the object.
  if (GameObject* drag = d.pointerDrag.get()) Execute<IDragHandler>(drag, d, &IDragHandler::OnDrag);
}

void EventSystem::HandleEnterExit(PointerEventData& d, GameObject* newRaw) {
  using namespace ExecuteEvents;
  Ref<GameObject> newEnter(newRaw);
  // pointerEnter also reads empty when the hovered object was destroyed. There is then no path to
  // compare, and the hovered list is the record of what was entered.
  if (!newEnter || !d.pointerEnter) {
    // Everything hovered is left, innermost first.
    auto hovered = d.hovered;
    d.hovered.clear();
    std::stable_sort(hovered.begin(), hovered.end(), [](const Ref<GameObject>& a, const Ref<GameObject>& b) {
      // Destroyed objects get -1, sort last and are skipped below.
      int da = a ? Depth(a->transform()) : -1, db = b ? Depth(b->transform()) : -1;
      return da > db;
    });
    for (auto& h : hovered)
      if (GameObject* g = h.get()) Execute<IPointerExitHandler>(g, d, &IPointerExitHandler::OnPointerExit);
    // Tested again because an exit handler may have destroyed the new object.
    if (!newEnter) {
      d.pointerEnter.reset();
      return;
    }
  }
  if (d.pointerEnter && d.pointerEnter.get() == newEnter.get()) return;

  // The nearest ancestor both objects share keeps its hover.
  GameObject* common = nullptr;
  // Moving from A to B under the same panel makes the panel the common ancestor: A gets an exit
  // and B an enter, while the panel and everything above it get neither.
  if (GameObject* old = d.pointerEnter.get())
    for (GameObject* a = old; a && !common; a = ParentObject(a))
      for (GameObject* b = newEnter.get(); b; b = ParentObject(b))
        if (a == b) {
          common = a;
          break;
        }
  Ref<GameObject> commonRef(common);
  if (GameObject* old = d.pointerEnter.get()) {
    std::vector<Ref<GameObject>> chain;
    // Collected in full before any handler runs, since a handler may move or destroy an object and
    // break the walk upwards.
    for (GameObject* a = old; a && a != common; a = ParentObject(a)) chain.emplace_back(a);
    for (auto& r : chain) {
      if (GameObject* g = r.get()) Execute<IPointerExitHandler>(g, d, &IPointerExitHandler::OnPointerExit);
      d.hovered.erase(std::remove(d.hovered.begin(), d.hovered.end(), r), d.hovered.end());
    }
  }
  d.pointerEnter = newEnter;
  if (!newEnter) return;
  std::vector<Ref<GameObject>> chain;
  // Enter events also go innermost first, and stop below the shared ancestor, which got no exit.
  for (GameObject* b = newEnter.get(); b && b != commonRef.get(); b = ParentObject(b)) chain.emplace_back(b);
  for (auto& r : chain) {
    if (GameObject* g = r.get()) Execute<IPointerEnterHandler>(g, d, &IPointerEnterHandler::OnPointerEnter);
    d.hovered.push_back(r);
  }
}

}  // namespace cf
