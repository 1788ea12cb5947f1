#pragma once
// Turns the UI layer's canvases into draw batches once per frame: images
// through their own meshes (sprites uploaded as textures), texts laid out
// here with the distance-field fonts. Screen-space canvases become the
// frame's UI list; world-space canvases become world geometry that every
// camera draws with depth (health bars above monsters).
#include <vector>

#include "engine/render/render_queue.h"

namespace cf {

class World;
class Sprite;
class Texture2D;

struct UiPassOutput {
  UiDrawList screen;
  std::vector<DynamicBatch> world;
};

// Does nothing when the world has no UI.
void CollectUi(World& world, UiPassOutput& out);

// The texture for a sprite (rows flipped to bottom-first), made once per
// sprite version; null for a sprite without pixels.
std::shared_ptr<Texture2D> SpriteTexture(const Sprite* sprite);

}  // namespace cf
