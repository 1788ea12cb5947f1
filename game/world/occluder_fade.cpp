/*
 * Swaps the materials of obstacles that block the view of the avatar and puts the originals back
 * afterwards. Each LateUpdate tests the child objects against the segment from camera to avatar,
 * restores those that no longer block, then fades the new ones. _kept caches each child's geometry
 * and verdict, while _faded owns the original materials until Restore returns them.
 */
#include "game/world/occluder_fade.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/framework/keep_on_screen.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
// Distance from p to the segment a-b, and where along it (0 at a, 1 at b).
float SegmentDistance(Vector3 p, Vector3 a, Vector3 b, float& along) {
  const Vector3 ab = b - a;
  const float len2 = Vector3::Dot(ab, ab);
  // For a = (0,0,0), b = (0,0,10) and p = (3,0,4), along is 40 / 100 = 0.4 and the distance is 3.
  // A segment of zero length uses 0 to avoid dividing by zero.
  along = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return Vector3::Distance(p, a + ab * along);
}
}  // namespace

bool OccluderFade::IsFaded(const GameObject* obstacle) const {
  for (const Faded& f : _faded)
    if (f.obstacle.get() == obstacle) return true;
  return false;
}

void OccluderFade::LateUpdate() {
  Camera* camera = WorldCamera();
  Character* avatar = PLAYER ? PLAYER->character.get() : nullptr;
  // Without a camera or an avatar, obstacles already faded stay so until a later frame has both.
  if (!camera || !avatar) return;
  const Vector3 eye = camera->transform()->position();
  const Vector3 target = avatar->transform()->position() + Vector3(0, 1, 0);
  std::vector<GameObject*>& blocking = _blocking;
  blocking.clear();
  // Obstacles stand still: each one's middle and size are kept until it moves.
  if (const std::uint64_t structure = gameObject()->world().hierarchyVersion(); structure != _keptVersion) {
    _kept.clear();
    _keptVersion = structure;
  }
  // The camera and the avatar often stand still too: an obstacle judged
  // against this very segment keeps its answer.
  if (!SameBits(eye, _viewEye) || !SameBits(target, _viewTarget)) {
    _viewEye = eye;
    _viewTarget = target;
    // A new number outdates every cached verdict at once, without touching the entries.
    ++_view;
  }
  const auto& children = transform()->children();
  _kept.resize(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    Transform* c = children[i];
    GameObject* go = c->gameObject();
    // An inactive child never enters the blocking list, so if it was faded it is restored below.
    if (!go->activeInHierarchy()) continue;
    Kept& k = _kept[i];
    if (const std::uint32_t stamp = c->changeStamp(); k.obstacle != c || k.stamp != stamp) {
      const Vector3 scale = c->lossyScale();
      // The fresh entry has view 0, and _view starts at 1, so a moved or new obstacle is judged
      // again right below.
      k = Kept{c, stamp, c->position() + Vector3(0, MID_HEIGHT * scale.y, 0), std::max(scale.x, scale.z)};
    }
    if (k.view != _view) {
      float along = 0;
      // On a segment 20 units long, obstacles level with the last unit before the avatar do not
      // block. An obstacle of size 1.5 blocks within 1.4 x 1.5 = 2.1 units of the segment.
      const float d = SegmentDistance(k.middle, eye, target, along);
      // Only what stands in front of the avatar, not what it walks past.
      k.blocks = along < 0.95f && d < BLOCK_RADIUS * k.size;
      k.view = _view;
    }
    if (k.blocks) blocking.push_back(go);
  }
  // The index stays put after an erase, because the next entry has moved into that slot.
  for (std::size_t i = 0; i < _faded.size();) {
    GameObject* go = _faded[i].obstacle.get();
    if (go && std::find(blocking.begin(), blocking.end(), go) != blocking.end()) {
      ++i;
      continue;
    }
    Restore(_faded[i]);
    _faded.erase(_faded.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (GameObject* go : blocking)
    if (!IsFaded(go)) Fade(go);
}

void OccluderFade::Fade(GameObject* obstacle) {
  Faded f;
  f.obstacle = Ref<GameObject>(obstacle);
  for (Renderer* r : obstacle->GetComponentsInChildren<Renderer>(false)) {
    std::shared_ptr<Material> original = r->sharedMaterial();
    if (!original) continue;
    Color c = original->color();
    c.a = FADED_ALPHA;
    // The renderer gets a material of its own; changing the colour of the shared one would fade
    // everything else that uses it.
    r->SetSharedMaterial(Material::Create(ShaderKind::Transparent, c, "Faded"));
    f.originals.emplace_back(Ref<Renderer>(r), std::move(original));
  }
  // Recorded even when no renderer was changed, so IsFaded answers true and the obstacle is not
  // processed anew each frame.
  _faded.push_back(std::move(f));
}

void OccluderFade::Restore(Faded& f) {
  for (auto& [r, m] : f.originals)
    if (Renderer* renderer = r.get()) renderer->SetSharedMaterial(m);
  f.originals.clear();
}

void OccluderFade::OnDisable() {
  // LateUpdate no longer runs while disabled, so the originals have to be put back here.
  for (Faded& f : _faded) Restore(f);
  _faded.clear();
}

}  // namespace cf
