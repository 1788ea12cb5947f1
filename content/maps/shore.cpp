// Map2: a sandy shore with palms, fishing huts and a stone causeway.
#include "content/maps/map_kit.h"

namespace cf::content::maps {

using Id = SceneTransition::DestinationIdentifier;

void BuildShore(Scene&) {
  const Palette look{.ground = Color::FromHex(0xecd9a0),
                     .path = Color::FromHex(0xa9a59b),
                     .plaza = Color::FromHex(0xa0784e),
                     .foliage = Color::FromHex(0x3e9b4f),
                     .foliageTip = Color::FromHex(0x58b85f),
                     .trunk = Color::FromHex(0x8a6a44),
                     .rock = Color::FromHex(0x8b8f94),
                     .wall = Color::FromHex(0xe8e2d2),
                     .roof = Color::FromHex(0x3f7fbf),
                     .accent = Color::FromHex(0x4fd1e0)};
  MapBuilder m(2, "Shore", look);
  m.Ground(Sand);
  m.Patch("Causeway", Stone, {-kHalfSize, -2, kHalfSize, 2}, look.path);
  m.Patch("Pier", Wood, {-4, 21, 4, 31}, look.plaza);
  m.Patch("Dunes", Grass, {21, -31, 31, -6}, look.foliageTip);

  // clang-format off
  for (auto [x, z] : {std::pair{-28.f, 27.f}, {-22.f, 29.f}, {-15.f, 26.f}, {-9.f, 29.f}, {9.f, 28.f}, {15.f, 26.f},
                      {22.f, 29.f}, {28.f, 27.f}, {-29.f, -9.f}, {29.f, -9.f}, {-27.f, -20.f}, {27.f, -20.f}})
    m.Tree(x, z, TreeKind::Palm);
  // clang-format on
  m.House(-26, 14, 5, 4);
  m.House(26, 14, 5, 4);
  m.House(-26, -27, 5, 4);
  m.Rock(-10, 6, 1.2f);
  m.Rock(11, 6, 1.4f);
  m.Rock(-14, -9, 1.5f);
  m.Rock(15, -9, 1.0f);
  m.Rock(8, -11, 0.8f);
  m.Block("Crate", 7, 24, 1.2f, 1.2f, 1.2f, look.trunk);
  m.Block("Crate", -7, 24, 1.2f, 1.2f, 1.2f, look.trunk);

  m.SpawnPoints();
  m.Zones();
  m.Spawner("Spawner_Tidepools", -17, 14, 22, 16, {{4, 2, 11, 13}, {6, 1, 11, 14}});
  m.Spawner("Spawner_Dunes", 17, 14, 22, 16, {{14, 2, 11, 13}, {5, 1, 14, 15}});
  m.Portal(MapName(3));
  m.Gate(true, Id::B, MapName(1), false);
  m.Gate(false, Id::C, MapName(3), false);
  m.Encounters();
  m.Trainers();
  m.TraderPost("Shore", {{7, 13, 0, false}, {13, 13, 0, false}});
  m.Finish();
}

}  // namespace cf::content::maps
