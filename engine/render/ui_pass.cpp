/*
 * Walks the event system's draw list in order and turns each graphic into vertices and indices
 * appended to a batch. CollectUi sends items of screen-space canvases to AddScreenGraphic and the
 * rest to AddWorldGraphic; both handle texts glyph by glyph through ForEachGlyph and ask other
 * graphics for a mesh. Only the latest batch is considered for appending, so draw order survives
 * batching. Text layouts and sprite textures are cached per world by instance id, and a weak life
 * pointer in each entry tells a live object from one that is gone.
 */
#include "engine/render/ui_pass.h"

#include <cstring>
#include <map>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/text_layout.h"
#include "engine/resources/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace cf {

namespace {

// Keyed by instance id, which counts from 1 in every world: each world keeps
// its own, so two runs in one process never read each other's entries.
template <typename Entry>
struct IdCache : WorldModule {
  explicit IdCache(World&) {}
  std::map<int, Entry> map;
};

// What SpriteTexture last built for one sprite, along with the sprite version it was built from.
// The opaque flag is worked out in the same pass as the texture.
struct SpriteEntry {
  std::weak_ptr<ObjectLife> life;
  std::uint32_t version = 0;
  std::shared_ptr<Texture2D> texture;
  bool opaque = false;  // every pixel's alpha is 255
};
std::map<int, SpriteEntry>& SpriteCache() { return World::Current().Module<IdCache<SpriteEntry>>().map; }

bool SameClip(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A batch to append to: the last one when it draws the same way, else a new one.
UiBatch& BatchFor(UiDrawList& list, UiBatchKind kind, const std::shared_ptr<Texture2D>& tex, Rect clip,
                  bool opaqueTexture = false) {
  if (!list.batches.empty()) {
    UiBatch& b = list.batches.back();
    // Reaching further back than the last batch would draw this graphic beneath ones added since.
    // Textures A, B, A therefore make three batches, while A, A, B make two.
    if (b.kind == kind && b.texture == tex && SameClip(b.clip, clip)) return b;
  }
  list.batches.emplace_back();
  UiBatch& b = list.batches.back();
  b.kind = kind;
  b.texture = tex;
  b.clip = clip;
  b.opaqueTexture = opaqueTexture;
  return b;
}

// Gathers the settings LayoutText needs. TextStyle has no italic, so BoldAndItalic becomes plain
// bold. Colour belongs to the style because the laid-out quads carry colours: a recoloured text
// has to be laid out again.
TextStyle StyleOf(const Text& t) {
  TextStyle s;
  s.family = t.font.empty() ? "DejaVuSans" : t.font;
  s.fontSize = static_cast<float>(t.fontSize);
  s.bold = t.fontStyle == FontStyle::Bold || t.fontStyle == FontStyle::BoldAndItalic;
  s.alignX = AnchorFractionX(t.alignment);
  s.alignY = AnchorFractionFromTop(t.alignment);
  s.lineSpacing = t.lineSpacing;
  s.wrap = t.horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = t.verticalOverflow == VerticalWrapMode::Truncate;
  s.richText = t.supportRichText;
  s.bestFit = t.resizeTextForBestFit;
  s.minSize = t.resizeTextMinSize;
  s.maxSize = t.resizeTextMaxSize;
  s.color = t.renderColor();
  return s;
}

// Guards the text cache, so it must compare every field of TextStyle. A field added there but not
// here would leave a stale layout on screen when only that field changes.
bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.family == b.family && a.fontSize == b.fontSize && a.bold == b.bold && a.alignX == b.alignX &&
         a.alignY == b.alignY && a.lineSpacing == b.lineSpacing && a.wrap == b.wrap && a.truncate == b.truncate &&
         a.richText == b.richText && a.bestFit == b.bestFit && a.minSize == b.minSize && a.maxSize == b.maxSize &&
         a.color == b.color;
}

// Texts rarely change between frames: keep each one's last layout.
struct TextCacheEntry {
  std::weak_ptr<ObjectLife> life;
  std::string text;
  TextStyle style;
  Rect rect;
  // Regular first, then bold. These are compared as addresses and never read through.
  const Texture2D* atlases[2] = {nullptr, nullptr};  // a grown atlas moves every glyph
  TextLayoutResult result;
};
std::map<int, TextCacheEntry>& TextCache() { return World::Current().Module<IdCache<TextCacheEntry>>().map; }

const TextLayoutResult& CachedLayout(const Text& t, const TextStyle& style, Rect rect) {
  auto& cache = TextCache();
  TextCacheEntry& e = cache[t.GetInstanceID()];
  // Both weights are fetched because a bold tag can bring bold glyphs into a regular text, and
  // growth of either atlas makes the stored texture coordinates wrong.
  auto regular = Fonts::Get(style.family, false), bold = Fonts::Get(style.family, true);
  const Texture2D* atlases[2] = {regular ? regular->atlas().get() : nullptr, bold ? bold->atlas().get() : nullptr};
  auto life = e.life.lock();
  // The life check rejects an entry left by a different object under the same id; the rest
  // compares the inputs of LayoutText exactly, with no tolerance.
  bool fresh = life && life.get() == t.life().get() && e.text == t.text && SameStyle(e.style, style) &&
               e.rect.x == rect.x && e.rect.y == rect.y && e.rect.width == rect.width && e.rect.height == rect.height &&
               e.atlases[0] == atlases[0] && e.atlases[1] == atlases[1];
  if (!fresh) {
    e.life = t.life();
    e.text = t.text;
    e.style = style;
    e.rect = rect;
    e.result = LayoutText(t.text, style, rect);
    // Baking new glyphs may have grown an atlas: remember the current ones.
    e.atlases[0] = regular ? regular->atlas().get() : nullptr;
    e.atlases[1] = bold ? bold->atlas().get() : nullptr;
    // The sweep runs only after a miss, and only when the size is a multiple of 64 above 256, so
    // first at 320 entries.
    if (cache.size() > 256 && cache.size() % 64 == 0)
      for (auto it = cache.begin(); it != cache.end();) {
        auto l = it->second.life.lock();
        it = (!l || !l->alive) ? cache.erase(it) : std::next(it);
      }
  }
  // Looked up again because the sweep may have erased entries. The reference points into the
  // cache, so it is good only until this entry is laid out again or erased.
  return cache[t.GetInstanceID()].result;
}

// Glyph quads of a text in world (screen pixel, or world for world canvases) space.
template <typename Emit>
void ForEachGlyph(const Text& t, Emit&& emit) {
  if (t.text.empty()) return;
  auto* rt = t.gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  // The layout is in the rectangle's own space, so moving the transform doesn't force a new one;
  // the matrix below is applied to the cached quads on each call.
  const TextLayoutResult& r = CachedLayout(t, StyleOf(t), rt->rect());
  if (r.quads.empty()) return;
  Matrix4x4 m = t.transform()->localToWorldMatrix();
  for (const GlyphQuad& q : r.quads) {
    // Corners go round from (min, min) by way of (max, max), and uv follows the same order. The
    // callers' index pattern relies on this to cut the quad into two triangles along that
    // diagonal.
    Vector3 p[4] = {m.MultiplyPoint({q.min.x, q.min.y, 0}), m.MultiplyPoint({q.max.x, q.min.y, 0}),
                    m.MultiplyPoint({q.max.x, q.max.y, 0}), m.MultiplyPoint({q.min.x, q.max.y, 0})};
    Vector2 uv[4] = {{q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMin.x, q.uvMax.y}};
    emit(q, p, uv);
  }
}

// A UI vertex's world position. Vertices of world-space canvases carry only x
// and y; z is found on the graphic's plane.
template <typename V>
Vector3 WorldOf(const V& v, const Graphic& g) {
  if constexpr (requires { v.position.z; }) {
    return {v.position.x, v.position.y, v.position.z};
  } else {
    Transform* t = g.transform();
    Vector3 o = t->position(), n = t->forward();
    float z = o.z;
    // Solves the plane through o with normal n for z. With o = (0, 0, 10), n = (0.6, 0, 0.8) and a
    // vertex at (4, 0), z = 10 - 0.6 * 4 / 0.8 = 7. If the plane runs nearly parallel to the z
    // axis the division would blow up, so z stays at o.z.
    if (std::fabs(n.z) > 1e-4f) z = o.z - (n.x * (v.position.x - o.x) + n.y * (v.position.y - o.y)) / n.z;
    return {v.position.x, v.position.y, z};
  }
}

void AddScreenGraphic(const EventSystem::DrawItem& item, UiDrawList& out) {
  Graphic* g = item.graphic;
  Rect clip = item.clipped ? item.clip : Rect{};
  if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) return;  // clipped away
  if (auto* text = dynamic_cast<Text*>(g)) {
    ForEachGlyph(*text, [&](const GlyphQuad& q, const Vector3 p[4], const Vector2 uv[4]) {
      // Chosen per glyph and not per text, since each quad names its own font and one text can
      // draw from two atlases.
      UiBatch& b = BatchFor(out, UiBatchKind::Text, q.font->atlas(), clip);
      // Indices count from the start of the batch: with 8 vertices already there, this quad adds
      // 8, 9, 10 and 8, 10, 11.
      auto base = static_cast<std::uint32_t>(b.vertices.size());
      for (int k = 0; k < 4; ++k) b.vertices.push_back({{p[k].x, p[k].y}, uv[k], q.color});
      b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    });
    return;
  }
  UIMesh mesh;
  g->PopulateMesh(mesh);
  if (mesh.indices.empty()) return;
  const Sprite* sprite = g->mainSprite();
  auto tex = SpriteTexture(sprite);
  // SpriteTexture has to run first, because it fills the entry whose flag is read here. A graphic
  // without a texture counts as opaque, and testing tex first keeps a null sprite from being
  // dereferenced.
  const bool opaque = !tex || SpriteCache()[sprite->GetInstanceID()].opaque;
  UiBatch& b = BatchFor(out, UiBatchKind::Image, tex, clip, opaque);
  auto base = static_cast<std::uint32_t>(b.vertices.size());
  for (const UIVertex& v : mesh.vertices) b.vertices.push_back({{v.position.x, v.position.y}, v.uv, v.color});
  for (std::uint32_t i : mesh.indices) b.indices.push_back(base + i);
}

void AddWorldGraphic(const EventSystem::DrawItem& item, std::vector<DynamicBatch>& out) {
  Graphic* g = item.graphic;
  auto batch = [&](DynamicShape shape, const std::shared_ptr<Texture2D>& tex) -> DynamicBatch& {
    // Batches are not shared between canvases, since source and queue come from the canvas. The
    // returned reference lasts only until the next batch is added, which may reallocate out.
    if (!out.empty() && out.back().source == item.canvas && out.back().shape == shape && out.back().texture == tex)
      return out.back();
    out.emplace_back();
    DynamicBatch& b = out.back();
    b.kind = DynamicKind::WorldUi;
    b.shader = ShaderKind::Transparent;
    b.shape = shape;
    b.texture = tex;
    b.source = item.canvas;
    // Canvases sort among themselves by sorting order, after other transparent things.
    b.queue = RenderQueue::Transparent + 100 + item.canvas->sortingOrder;
    return b;
  };
  if (auto* text = dynamic_cast<Text*>(g)) {
    ForEachGlyph(*text, [&](const GlyphQuad& q, const Vector3 p[4], const Vector2 uv[4]) {
      DynamicBatch& b = batch(DynamicShape::Text, q.font->atlas());
      auto base = static_cast<std::uint32_t>(b.vertices.size());
      for (int k = 0; k < 4; ++k) b.vertices.push_back({p[k], q.color, uv[k]});
      b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    });
    return;
  }
  UIMesh mesh;
  g->PopulateMesh(mesh);
  if (mesh.indices.empty()) return;
  auto tex = SpriteTexture(g->mainSprite());
  DynamicBatch& b = batch(DynamicShape::Solid, tex);
  auto base = static_cast<std::uint32_t>(b.vertices.size());
  for (const UIVertex& v : mesh.vertices) b.vertices.push_back({WorldOf(v, *g), v.color, v.uv});
  for (std::uint32_t i : mesh.indices) b.indices.push_back(base + i);
}

}  // namespace

std::shared_ptr<Texture2D> SpriteTexture(const Sprite* s) {
  if (s) s->EnsurePixels();
  // The exact byte count, 24 for a 2 by 3 sprite, keeps the row copies below within the source.
  if (!s || s->width <= 0 || s->height <= 0 ||
      s->pixels.size() != static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height) * 4)
    return nullptr;
  auto& cache = SpriteCache();
  SpriteEntry& e = cache[s->GetInstanceID()];
  auto life = e.life.lock();
  // Edited pixels are noticed through version alone; changing them without raising it keeps
  // returning the old texture.
  if (e.texture && life && life->alive && life.get() == s->life().get() && e.version == s->version) return e.texture;
  e.life = s->life();
  e.version = s->version;
  // At an unchanged size the same texture object is refilled, so those holding it see the new
  // pixels, and Apply below prompts the upload. A new size needs a new object.
  if (!e.texture || e.texture->width() != s->width || e.texture->height() != s->height)
    e.texture = std::make_shared<Texture2D>(s->width, s->height);
  e.texture->name = s->name;
  e.opaque = true;
  // Reads alpha bytes only, one per pixel, and stops at the first that isn't 255.
  for (std::size_t i = 3; i < s->pixels.size() && e.opaque; i += 4) e.opaque = s->pixels[i] == 255;
  auto& dst = e.texture->mutableRgba();
  const std::size_t row = static_cast<std::size_t>(s->width) * 4;
  // With height 3, source rows 0, 1, 2 land in texture rows 2, 1, 0.
  for (int y = 0; y < s->height; ++y)
    std::memcpy(&dst[static_cast<std::size_t>(s->height - 1 - y) * row], &s->pixels[static_cast<std::size_t>(y) * row],
                row);
  e.texture->Apply();
  // Forget sprites that are gone, now and then.
  if (cache.size() > 64 && cache.size() % 64 == 0)
    for (auto it = cache.begin(); it != cache.end();) {
      auto l = it->second.life.lock();
      it = (!l || !l->alive) ? cache.erase(it) : std::next(it);
    }
  return e.texture;
}

// Appends in draw-list order and clears nothing, so batches already in out stay there.
void CollectUi(World& world, UiPassOutput& out) {
  EventSystem* es = EventSystem::Find(world);
  if (!es) return;
  std::vector<EventSystem::DrawItem> items;
  es->CollectDrawList(items, true);
  for (const EventSystem::DrawItem& item : items) {
    if (!item.graphic || !item.canvas) continue;
    if (item.canvas->isScreenSpace())
      AddScreenGraphic(item, out.screen);
    else
      AddWorldGraphic(item, out.world);
  }
}

}  // namespace cf
