// Map1: a dense pine forest crossed by a boardwalk.
#include "content/maps/map_kit.h"

namespace cf::content::maps {

using Id = SceneTransition::DestinationIdentifier;

// The order of the calls matters at the end: Finish cuts the nav mesh around the trees, log, rock
// and gate posts placed so far, so nothing that blocks the way may be added after it.
void BuildForest(Scene&) {
  const Palette look{.ground = Color::FromHex(0x4d8a3c),
                     .path = Color::FromHex(0x9b7048),
                     .plaza = Color::FromHex(0x8d8a80),
                     .foliage = Color::FromHex(0x2f6b34),
                     .foliageTip = Color::FromHex(0x3f8a44),
                     .trunk = Color::FromHex(0x5e3d24),
                     .rock = Color::FromHex(0x7d7a70),
                     .wall = Color::FromHex(0xcdb68f),
                     .roof = Color::FromHex(0x6b4a2e),
                     .accent = Color::FromHex(0xb7f06a)};
  MapBuilder m(1, "Forest", look);
  m.Ground(Grass);
  // Three units wide and as long as the map, it lies inside the kept-clear path of z -3.5 to 3.5,
  // so no obstacle can stand on it.
  m.Patch("Boardwalk", Wood, {-kHalfSize, -1.5f, kHalfSize, 1.5f}, look.path);
  m.Patch("Clearing", Stone, {-4, 21, 4, 31}, look.plaza);

  // clang-format off
  for (auto [x, z] : {std::pair{-29.f, 29.f}, {-25.f, 26.f}, {-21.f, 29.f}, {-17.f, 25.f}, {-13.f, 29.f}, {-9.f, 26.f},
                      {9.f, 26.f}, {13.f, 29.f}, {17.f, 25.f}, {21.f, 29.f}, {25.f, 26.f}, {29.f, 29.f}, {-29.f, 21.f},
                      {29.f, 21.f}, {-6.f, 10.f}, {6.f, 10.f}, {-28.f, -9.5f}, {-25.f, -12.f}, {-29.f, -16.f},
                      {-25.f, -20.f}, {-29.f, -24.f}, {-25.f, -28.f}, {28.f, -9.5f}, {25.f, -12.f}, {29.f, -16.f},
                      {25.f, -20.f}, {29.f, -24.f}, {25.f, -28.f}, {-14.f, -9.f}, {-8.f, -10.f}, {12.f, -9.f},
                      {17.f, -11.f}})
    m.Tree(x, z, TreeKind::Pine, 1.1f);
  // clang-format on
  m.Block("Log", -16, 5.5f, 5, 0.8f, 0.8f, look.trunk);
  m.Rock(18, 6, 1.0f);

  m.SpawnPoints();
  m.Zones();
  // 22 by 16 gives a half diagonal of about 13.6, the figure Spawner compares with its minimum
  // distance; a smaller area may log an error.
  m.Spawner("Spawner_Thicket", -17, 14, 22, 16, {{10, 2, 3, 5}, {0, 1, 5, 7}});
  m.Spawner("Spawner_Glade", 17, 14, 22, 16, {{12, 2, 4, 6}, {15, 1, 5, 8}});
  m.Portal(MapName(2));
  // The west gate leads back to Map0 and the east gate on to Map2, which the portal also opens.
  m.Gate(true, Id::A, MapName(0), false);
  m.Gate(false, Id::B, MapName(2), false);
  m.Encounters();
  m.Trainers();
  m.Finish();
}

}  // namespace cf::content::maps
