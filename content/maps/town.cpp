// Map4: the town at the end of the road. Houses, a park, a market, and the
// station whose passage starts the journey again from the meadow.
#include "content/maps/map_kit.h"

namespace cf::content::maps {

using Id = SceneTransition::DestinationIdentifier;

void BuildTown(Scene&) {
  const Palette look{.ground = Color::FromHex(0xc9c6c0),
                     .path = Color::FromHex(0x8e8a84),
                     .plaza = Color::FromHex(0x6b7078),
                     .foliage = Color::FromHex(0x4f9e3a),
                     .foliageTip = Color::FromHex(0x6fbf4a),
                     .trunk = Color::FromHex(0x6e4a2c),
                     .rock = Color::FromHex(0x9a958c),
                     .wall = Color::FromHex(0xf0e0c0),
                     .roof = Color::FromHex(0xb34a3a),
                     .accent = Color::FromHex(0xffc94a)};
  MapBuilder m(4, "Town", look);
  m.Ground(Concrete);
  m.Patch("Road", Stone, {-20, -2.5f, 20, 2.5f}, look.path);
  m.Patch("Station", Metal, {20, -5, kHalfSize, 5}, look.plaza);
  m.Patch("Square", Wood, {-kHalfSize, -5, -20, 5}, look.trunk);
  m.Patch("Park", Grass, {7, 7, 21, 19}, look.foliageTip);
  m.Patch("Garden", Grass, {-4, 21, 4, 31}, look.foliage);

  // clang-format off
  for (auto [x, z] : {std::pair{-26.f, 27.f}, {-18.f, 27.f}, {-10.f, 27.f}, {10.f, 27.f}, {18.f, 27.f}, {26.f, 27.f},
                      {-26.f, -12.f}, {-26.f, -22.f}, {26.f, -12.f}, {26.f, -22.f}, {-12.f, -9.f}, {13.f, -9.f}})
    m.House(x, z, 5, 4);
  // clang-format on
  m.Tree(9, 17, TreeKind::Round, 0.9f);
  m.Tree(19, 9, TreeKind::Round, 0.9f);
  m.Block("Stall", -18, 9, 2.5f, 1.5f, 2, look.accent);
  m.Block("Stall", -12, 16, 2.5f, 1.5f, 2, look.accent);

  m.SpawnPoints();
  m.Zones();
  m.Spawner("Spawner_Market", -17, 14, 22, 16, {{8, 2, 22, 25}, {9, 1, 25, 28}, {2, 1, 22, 26}});
  m.Spawner("Spawner_Park", 17, 14, 22, 16, {{10, 2, 22, 25}, {11, 1, 26, 28}, {3, 1, 25, 28}});
  m.Gate(true, Id::D, MapName(3), false);
  // Leaving through the station starts the next loop of the world, from the meadow.
  m.Gate(false, Id::E, MapName(0), /*isLast=*/true);
  m.Encounters();
  m.Trainers();
  m.TraderPost("Town", {{1, 26, 0, false}, {5, 26, 0, false}});
  m.Finish();
}

}  // namespace cf::content::maps
