// Map0: the meadow where every journey starts. Open grass, a sandy track,
// a few round trees and rocks.
#include "content/maps/map_kit.h"

namespace cf::content::maps {

using Id = SceneTransition::DestinationIdentifier;

void BuildMeadow(Scene&) {
  const Palette look{.ground = Color::FromHex(0x7cc45a),
                     .path = Color::FromHex(0xd9c08a),
                     .plaza = Color::FromHex(0xb8b2a6),
                     .foliage = Color::FromHex(0x4f9e3a),
                     .foliageTip = Color::FromHex(0x6fbf4a),
                     .trunk = Color::FromHex(0x7a5232),
                     .rock = Color::FromHex(0x9a958c),
                     .wall = Color::FromHex(0xf1e4c8),
                     .roof = Color::FromHex(0xc0563b),
                     .accent = Color::FromHex(0x8fd3ff)};
  MapBuilder m(0, "Meadow", look);
  m.Ground(Grass);
  m.Patch("Track", Sand, {-kHalfSize, -2, kHalfSize, 2}, look.path);
  m.Patch("PortalPlaza", Stone, {-4, 21, 4, 31}, look.plaza);

  // clang-format off
  for (auto [x, z] : {std::pair{-28.f, 28.f}, {-23.f, 27.f}, {-17.f, 29.f}, {-11.f, 27.f}, {11.f, 28.f}, {17.f, 27.f},
                      {23.f, 29.f}, {28.f, 26.f}, {-29.f, 20.f}, {29.f, 19.f}, {-28.f, -10.f}, {-25.f, -24.f},
                      {-28.f, -28.f}, {27.f, -12.f}, {25.f, -25.f}, {29.f, -29.f}, {-12.f, -9.f}, {12.f, -10.f}})
    m.Tree(x, z, TreeKind::Round);
  // clang-format on
  m.Rock(-9, 6, 1.0f);
  m.Rock(9, 22, 1.2f);
  m.Rock(-18, -6, 0.8f);
  m.Rock(22, 10, 1.0f);
  m.Block("Fence", -24, 8, 6, 0.4f, 1, look.trunk);
  m.Block("Fence", 24, -9, 0.4f, 6, 1, look.trunk);

  m.SpawnPoints();
  m.Zones();
  m.Spawner("Spawner_Flowers", -17, 14, 22, 16, {{0, 2, 2, 3}, {14, 2, 2, 3}});
  m.Spawner("Spawner_Hills", 17, 14, 22, 16, {{8, 2, 2, 4}, {12, 1, 3, 4}});
  m.Portal(MapName(1));
  // A new loop of the world arrives here; nothing leaves westwards from the first map.
  m.Gate(true, Id::E, "", false, /*wired=*/false);
  m.Gate(false, Id::A, MapName(1), false);
  m.Encounters();
  m.Trainers();
  m.TraderPost("Meadow", {{3, 6, 0, false}, {10, 6, 0, false}});
  m.Finish();
}

}  // namespace cf::content::maps
