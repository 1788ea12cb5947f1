#include "content/visuals/map_dressing.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"

namespace cf::content::visuals {

namespace {

enum Place { Meadow, Forest, Shore, Snow, Town };

// Rocks the sea gently so the facets catch the light differently.
class WaterSway : public Component {
 public:
  void LateUpdate() override {
    t_ += Time::deltaTime();
    transform()->SetLocalPosition(
        {0.6f * std::sin(t_ * 0.5f), 0.04f * std::sin(t_ * 1.3f), 0.3f * std::sin(t_ * 0.35f)});
  }

 private:
  float t_ = 0;
};

Color Shade(Color c, float f) {
  return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a};
}

// A small deterministic generator: the same map always looks the same.
struct Dice {
  std::uint32_t s;
  explicit Dice(std::uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xffffff) / static_cast<float>(0x1000000);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

// A named mesh of the dressing; a map's pieces are built once per process.
struct Piece {
  std::string name;
  std::shared_ptr<Mesh> mesh;
};

GameObject* Holder(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Lit, Color::white(), name));
  return go;
}

void Tree(MeshBuilder& b, Place p, const MapLook& l, Vector3 at, float size, float yaw) {
  const Quaternion q = Quaternion::Euler(0, yaw, 0);
  auto put = [&](Vector3 local, Vector3 scale = Vector3::one()) {
    b.SetTransform(at + q * (local * size), q, scale * size);
  };
  switch (p) {
    case Forest:
    case Snow: {
      const Color tip = p == Snow ? Color::white() : l.foliageTip;
      put({0, 0.5f, 0});
      b.AddCylinder(0.2f, 1.0f, 5, l.trunk);
      put({0, 1.6f, 0});
      b.AddCone(1.1f, 1.6f, 6, l.foliage);
      put({0, 2.6f, 0});
      b.AddCone(0.8f, 1.4f, 6, p == Snow ? tip : Shade(l.foliage, 1.1f));
      put({0, 3.4f, 0});
      b.AddCone(0.45f, 0.9f, 6, tip);
      break;
    }
    case Shore:
      put({0, 1.5f, 0});
      b.AddCylinder(0.16f, 3.0f, 5, l.trunk);
      put({0, 3.1f, 0}, {1.6f, 0.35f, 1.6f});
      b.AddIcosphere(0.9f, 1, l.foliage);
      break;
    default:
      put({0, 0.8f, 0});
      b.AddCylinder(0.25f, 1.6f, 5, l.trunk);
      put({0, 2.2f, 0});
      b.AddIcosphere(1.1f, 1, l.foliage);
      put({0.35f, 2.6f, 0.2f});
      b.AddIcosphere(0.6f, 0, l.foliageTip);
      break;
  }
}

// Tufts, flowers and the like, each a handful of triangles.
void Tuft(MeshBuilder& b, Vector3 at, float yaw, Color c, float h) {
  for (int i = 0; i < 3; ++i) {
    const Quaternion q = Quaternion::Euler((i - 1) * 22.0f, yaw + i * 60.0f, 0);
    b.SetTransform(at + q * Vector3{0, h * 0.5f, 0}, q, {0.7f, 1, 0.7f})
        .AddCone(0.16f, h, 3, i == 1 ? Shade(c, 1.12f) : c);
  }
}

void Flower(MeshBuilder& b, Vector3 at, Color petal, float s) {
  b.SetTransform(at + Vector3{0, 0.12f * s, 0}).AddCylinder(0.02f * s, 0.24f * s, 3, Color::FromHex(0x3f8f3a));
  b.SetTransform(at + Vector3{0, 0.26f * s, 0}, Quaternion::identity(), {1, 0.45f, 1})
      .AddIcosphere(0.09f * s, 0, petal);
  b.SetTransform(at + Vector3{0, 0.29f * s, 0}).AddIcosphere(0.04f * s, 0, Color::FromHex(0xffd23f));
}

void Pebble(MeshBuilder& b, Vector3 at, float yaw, Color c, float s) {
  b.SetTransform(at + Vector3{0, s * 0.25f, 0}, Quaternion::Euler(0, yaw, 0), {1.2f, 0.6f, 1}).AddIcosphere(s, 0, c);
}

void Mushroom(MeshBuilder& b, Vector3 at, float s) {
  b.SetTransform(at + Vector3{0, 0.1f * s, 0}).AddCylinder(0.04f * s, 0.2f * s, 5, Color::FromHex(0xf4ead2));
  b.SetTransform(at + Vector3{0, 0.22f * s, 0}, Quaternion::identity(), {1, 0.6f, 1})
      .AddSphere(0.12f * s, 6, 3, Color::FromHex(0xd8443a));
}

void Scatter(MeshBuilder& b, Place p, const MapLook& l, const std::function<bool(float, float)>& blocked) {
  Dice d(static_cast<std::uint32_t>(l.index) + 101);
  // Things grow in clumps: a few around each of these points.
  const int clumps = p == Town ? 30 : p == Shore ? 70 : 120;
  const float edge = l.halfSize - 1.0f;
  const Color grass = Shade(l.ground, 0.8f);
  const Color petals[] = {Color::white(), Color::FromHex(0xff8fb1), Color::FromHex(0xffe066), Color::FromHex(0xb28dff)};
  for (int c = 0; c < clumps; ++c) {
    const float cx = d.Range(-edge, edge), cz = d.Range(-edge, edge);
    const float kind = d.Next();
    const Color petal = petals[static_cast<int>(d.Next() * 4) % 4];
    const int n = 3 + static_cast<int>(d.Next() * 5);
    for (int i = 0; i < n; ++i) {
      const float x = cx + d.Range(-1.4f, 1.4f), z = cz + d.Range(-1.4f, 1.4f);
      const float roll = (kind + d.Next() * 0.3f), yaw = d.Range(0, 360);
      if (std::fabs(x) > edge || std::fabs(z) > edge || (blocked && blocked(x, z))) continue;
      const Vector3 at{x, 0, z};
      switch (p) {
        case Meadow:
          if (roll < 0.6f)
            Tuft(b, at, yaw, grass, d.Range(0.5f, 0.8f));
          else if (roll < 1.2f)
            Flower(b, at, petal, 1.8f);
          else
            Pebble(b, at, yaw, l.rock, 0.25f);
          break;
        case Forest:
          if (roll < 0.55f)
            Tuft(b, at, yaw, Shade(l.foliage, 1.15f), d.Range(0.6f, 1.0f));
          else if (roll < 0.85f)
            Mushroom(b, at, 1.6f);
          else if (roll < 1.1f)
            Flower(b, at, Color::white(), 1.6f);
          else
            Pebble(b, at, yaw, l.rock, 0.3f);
          break;
        case Shore:
          if (roll < 0.5f)
            Tuft(b, at, yaw, Color::FromHex(0x9bbf5a), d.Range(0.5f, 0.8f));
          else if (roll < 0.85f)
            Pebble(b, at, yaw, Color::FromHex(0xfff1e0), 0.14f);  // shells
          else
            Pebble(b, at, yaw, l.rock, 0.25f);
          break;
        case Snow:
          if (roll < 0.65f)
            Pebble(b, at, yaw, Color::FromHex(0xe2ecf5), d.Range(0.18f, 0.34f));  // snow mounds
          else if (roll < 1.2f) {
            b.SetTransform(at + Vector3{0, 0.25f, 0}, Quaternion::Euler(d.Range(-25, 25), yaw, d.Range(-25, 25)))
                .AddCone(0.12f, 0.7f, 4, Color::FromHex(0xa8e0fa));
          } else
            Pebble(b, at, yaw, l.rock, 0.25f);
          break;
        case Town:
          if (i > 1) break;  // town greenery stands alone
          if (roll < 0.6f) {
            b.SetTransform(at + Vector3{0, 0.35f, 0}, Quaternion::Euler(0, yaw, 0), {1, 0.85f, 1})
                .AddIcosphere(0.5f, 1, l.foliage);  // a trimmed bush
          } else {
            b.SetTransform(at + Vector3{0, 0.2f, 0}).AddFrustum(0.3f, 0.38f, 0.4f, 6, Color::FromHex(0xb5653f));
            Flower(b, at + Vector3{0, 0.3f, 0}, petal, 1.6f);
          }
          break;
      }
    }
  }
}

// The land beyond the map's edges, made a slice at a time so that a map
// change without a thread spreads it over frames; run to its end it makes
// the same meshes as one go would.
class Outskirts {
 public:
  Outskirts(Place p, const MapLook& l)
      : p_(p), l_(l), d_(static_cast<std::uint32_t>(l.index) + 7), t_(-l.halfSize - 10) {}

  // One slice (a few columns of the tree ring, or one whole small piece);
  // true once every piece is in `out`.
  bool Step(std::vector<Piece>& out) {
    const float h = l_.halfSize;
    switch (stage_) {
      case 0: {
        // More ground all round, a shade darker, so the world does not stop at the edge.
        MeshBuilder ground;
        // Fine cells: fog goes by the distance at each corner, and one huge quad
        // whose corners are all far away would fade to sky in the middle, right at
        // the map's edge.
        ground.SetTransform({0, -0.03f, 0}).AddPlane({h * 6, h * 6}, 24, 24, Shade(l_.ground, 0.9f));
        // The road runs on through the side passages.
        for (float side : {-1.0f, 1.0f})
          ground.SetTransform({side * (h + h), -0.01f, 0}).AddPlane({h * 2, 4}, 8, 1, Shade(l_.path, 0.95f));
        out.push_back({"Outskirts", ground.Build("Outskirts")});
        ++stage_;
        return false;
      }
      case 1:
        for (int column = 0; column < kColumnsPerStep && t_ <= h + 10; ++column, t_ += 3.2f) {
          for (float off : {2.5f, 6.0f, 10.0f}) {
            const float j = d_.Range(-1, 1);
            Ring(t_ + j, h + off + j);
            Ring(t_ - j, -h - off - j);
            Ring(h + off + j, t_ + j);
            Ring(-h - off - j, t_ - j);
          }
        }
        if (t_ <= h + 10) return false;
        if (p_ == Town) Houses();
        out.push_back({"Treeline", trees_.Build("Treeline")});
        trees_.Clear();
        stage_ = p_ == Shore ? 2 : 4;
        return stage_ == 4;
      case 2: {
        // The sea beyond the northern beach, with the pier running out into it.
        MeshBuilder sea;
        const Color deep = Color::FromHex(0x2f8fd0), light = Color::FromHex(0x6fd0f0);
        sea.flatShading = true;
        sea.SetTransform({0, 0.0f, h + 30})
            .AddGrid(
                {h * 6, 56}, 48, 14,
                [](float x, float z) {
                  return 0.12f * std::sin(x * 0.7f + z * 0.3f) + 0.08f * std::sin(z * 1.1f - x * 0.2f);
                },
                [&](Vector3 v) { return Color::Lerp(deep, light, Mathf::Clamp01(v.y * 4 + 0.5f)); });
        out.push_back({"Sea", sea.Build("Sea")});
        ++stage_;
        return false;
      }
      case 3: {
        MeshBuilder shore;
        shore.SetTransform({0, 0.005f, h + 1.0f}).AddPlane({h * 6, 2.2f}, 24, 1, Color::FromHex(0xf7ecc8));
        for (float z = h; z < h + 9; z += 1.1f)
          shore.SetTransform({0, 0.25f, z + 0.5f}).AddBox({7.6f, 0.12f, 0.9f}, Shade(l_.trunk, 1.05f));
        for (float z = h + 1; z < h + 10; z += 3)
          for (float x : {-3.9f, 3.9f})
            shore.SetTransform({x, 0.2f, z}).AddCylinder(0.18f, 1.2f, 5, Shade(l_.trunk, 0.8f));
        out.push_back({"Beach", shore.Build("Beach")});
        ++stage_;
        return true;
      }
      default: return true;
    }
  }

  // The whole of it at once (a thread, or a first visit that must not wait).
  void Finish(std::vector<Piece>& out) {
    while (!Step(out)) {}
  }

 private:
  // Columns of the tree ring per slice: the meadow's ring costs about 10 ms
  // in all on this machine, so four columns keep a slice near 2 ms.
  static constexpr int kColumnsPerStep = 4;

  void Ring(float x, float z) {
    const float h = l_.halfSize;
    // Leave the passages and, by the shore, the sea open.
    if (std::fabs(z) < 7 && std::fabs(x) > h) return;
    if (p_ == Shore && z > h) return;
    Tree(trees_, p_, l_, {x, 0, z}, d_.Range(0.9f, 1.4f), d_.Range(0, 360));
  }

  // Roofs beyond the town's edge instead of a forest.
  void Houses() {
    const float h = l_.halfSize;
    trees_.Clear();
    for (float t = -h - 8; t <= h + 8; t += 7) {
      for (float side : {-1.0f, 1.0f}) {
        const float k = d_.Range(0.8f, 1.2f);
        auto house = [&](Vector3 at) {
          if (std::fabs(at.z) < 7 && std::fabs(at.x) > h) return;
          trees_.SetTransform(at + Vector3{0, 1.25f * k, 0}, Quaternion::identity(), Vector3::one() * k)
              .AddBox({4, 2.5f, 4}, Color::FromHex(0xf1e4c8));
          trees_.SetTransform(at + Vector3{0, 3.0f * k, 0}, Quaternion::Euler(0, 45, 0), {3 * k, k, 3 * k})
              .AddCone(1.0f, 1.2f, 4, side > 0 ? Color::FromHex(0xc0563b) : Color::FromHex(0x5577aa));
        };
        house({t, 0, side * (h + 5)});
        house({side * (h + 5), 0, t});
      }
    }
  }

  Place p_;
  MapLook l_;
  Dice d_;
  float t_;
  int stage_ = 0;
  MeshBuilder trees_;
};

}  // namespace

void AddHouseDetails(MeshBuilder& b, float width, float depth, Color wall, Color roof, Color wood) {
  const Color glass = Color::FromHex(0x8fd3ff), frame = Shade(wall, 0.75f);
  // Windows on every side but the door's middle.
  auto window = [&](Vector3 at, Quaternion q) {
    b.SetTransform(at, q).AddBox({0.74f, 0.74f, 0.06f}, frame);
    b.SetTransform(at + q * Vector3{0, 0, -0.02f}, q).AddBox({0.56f, 0.56f, 0.06f}, glass);
  };
  const float y = 1.5f;
  for (float side : {-1.0f, 1.0f}) {
    window({side * width * 0.3f, y, -depth / 2 - 0.02f}, Quaternion::identity());
    window({side * width * 0.3f, y, depth / 2 + 0.02f}, Quaternion::Euler(0, 180, 0));
    window({side * (width / 2 + 0.02f), y, 0}, Quaternion::Euler(0, -side * 90, 0));
  }
  b.SetTransform({0, 0.82f, -depth / 2 - 0.03f}).AddBox({1.0f, 1.75f, 0.04f}, Shade(wood, 0.7f));
  b.SetTransform({0, 0.08f, -depth / 2 - 0.3f}).AddBox({1.3f, 0.16f, 0.5f}, Shade(wall, 0.8f));
  // A chimney through the roof, and a darker band under the eaves.
  b.SetTransform({width * 0.22f, 3.4f, depth * 0.15f}).AddBox({0.45f, 1.3f, 0.45f}, Shade(roof, 0.7f));
  b.SetTransform({0, 2.45f, 0}).AddBox({width + 0.08f, 0.12f, depth + 0.08f}, Shade(wall, 0.85f));
}

namespace {
// Whether this process has a window to keep smooth: the shell's choice, like
// the geometry switch, not a run's.
bool g_threaded = false;

// Maps are left and entered again and again: their dressing is made once per
// process and shared by every world, since a map's look is the same in every
// run. Only the main thread reads or fills it; a worker makes pieces of its
// own and hands them back.
struct Dressing {
  bool outskirts = false, details = false;
  std::vector<Piece> pieces;
};
Dressing& CachedDressing(const MapLook& look) {
  static std::map<int, Dressing> cache;
  return cache[look.index];
}

// The pieces a map still lacks, in the order DressMap lays them out.
std::vector<Piece> MakeMissing(const Dressing& have, const MapLook& look,
                               const std::function<bool(float, float)>& blocked) {
  const Place p = static_cast<Place>(std::clamp(look.index, 0, 4));
  std::vector<Piece> out;
  if (!have.outskirts) Outskirts(p, look).Finish(out);
  if (!have.details) {
    MeshBuilder small;
    Scatter(small, p, look, blocked);
    if (small.vertexCount() > 0) out.push_back({"GroundDetails", small.Build("GroundDetails")});
  }
  return out;
}

void Install(Dressing& d, std::vector<Piece> made) {
  for (Piece& piece : made) d.pieces.push_back(std::move(piece));
  d.outskirts = d.details = true;
}

}  // namespace

void SetDressingThreaded(bool threaded) { g_threaded = threaded; }

std::function<bool()> DressMapInSteps(Ref<GameObject> parent, const MapLook& look,
                                      std::function<bool(float, float)> blocked) {
  struct Job {
    Ref<GameObject> parent;
    MapLook look;
    std::function<bool(float, float)> blocked;
    std::future<std::vector<Piece>> made;
    std::unique_ptr<Outskirts> outskirts;
  };
  auto job = std::make_shared<Job>(Job{parent, look, std::move(blocked), {}, {}});
  return [job]() -> bool {
    Dressing& d = CachedDressing(job->look);
    if (!d.outskirts || !d.details) {
#if !defined(__EMSCRIPTEN__)
      if (g_threaded && MeshBuilder::geometryWanted()) {
        if (!job->made.valid()) {
          const bool outskirts = d.outskirts;
          job->made = std::async(std::launch::async, [job, outskirts] {
            Dressing have;
            have.outskirts = outskirts;
            return MakeMissing(have, job->look, job->blocked);
          });
          return false;
        }
        if (job->made.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        auto made = job->made.get();
        if (!d.outskirts || !d.details) Install(d, std::move(made));
      }
#endif
      if (!d.outskirts) {
        const Place place = static_cast<Place>(std::clamp(job->look.index, 0, 4));
        if (!job->outskirts) job->outskirts = std::make_unique<Outskirts>(place, job->look);
        // A slice a frame where meshes are made; where they are not (headless)
        // the whole layer in one frame, as runs that must replay always had it.
        if (!MeshBuilder::geometryWanted())
          job->outskirts->Finish(d.pieces);
        else if (!job->outskirts->Step(d.pieces))
          return false;
        job->outskirts.reset();
        d.outskirts = true;
        return false;
      }
      if (!d.details) {
        Install(d, MakeMissing(d, job->look, job->blocked));
        // The small things are a frame's work of their own, apart from laying it all out.
        if (MeshBuilder::geometryWanted()) return false;
      }
    }
    if (job->parent) DressMap(job->parent->transform(), job->look, job->blocked);
    return true;
  };
}

void DressMap(Transform* parent, const MapLook& look, const std::function<bool(float, float)>& blocked) {
  Dressing& d = CachedDressing(look);
  if (!d.outskirts || !d.details) Install(d, MakeMissing(d, look, blocked));
  GameObject* root = GameObject::Create("Dressing");
  root->transform()->SetParent(parent, false);
  for (const Piece& piece : d.pieces) {
    GameObject* go = Holder(piece.name, root->transform(), piece.mesh);
    if (piece.name == "Sea") go->AddComponent<WaterSway>();
  }
}

}  // namespace cf::content::visuals
