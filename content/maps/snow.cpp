// Map3: a snowfield with frosted pines, ice blocks and an old iron platform.
#include "content/maps/map_kit.h"

namespace cf::content::maps {

using Id = SceneTransition::DestinationIdentifier;

// Ground and patches go down first, then the scenery, then spawns, zones, spawners, links and
// trainers, with Finish as the builder's last call. BuildTown keeps the same order.
void BuildSnow(Scene&) {
  const Palette look{.ground = Color::FromHex(0xf2f6fa),
                     .path = Color::FromHex(0x9aa3ab),
                     .plaza = Color::FromHex(0x6f7a84),
                     .foliage = Color::FromHex(0x2e5e4a),
                     .foliageTip = Color::FromHex(0xffffff),
                     .trunk = Color::FromHex(0x5a4232),
                     .rock = Color::FromHex(0x8e99a3),
                     .wall = Color::FromHex(0xd8e4ee),
                     .roof = Color::FromHex(0x5577aa),
                     .accent = Color::FromHex(0xa8e4ff)};
  // The number 3 places this map between the two its gates lead to, MapName(2) and MapName(4).
  MapBuilder m(3, "Snow", look);
  m.Ground(Snow);
  // The trail spans the whole map in x and is 4 units wide, from z -2 to 2.
  m.Patch("Trail", Stone, {-kHalfSize, -2, kHalfSize, 2}, look.path);
  // The platform covers x -4 to 4 and z 21 to 31. The nearest pines, at x -12 and 12, stand 8
  // units clear of its sides.
  m.Patch("IronPlatform", Metal, {-4, 21, 4, 31}, look.plaza);

  // clang-format off
  for (auto [x, z] : {std::pair{-28.f, 28.f}, {-23.f, 25.f}, {-18.f, 29.f}, {-12.f, 26.f}, {12.f, 26.f}, {18.f, 29.f},
                      {23.f, 25.f}, {28.f, 28.f}, {-29.f, 18.f}, {29.f, 18.f}, {-28.f, -9.f}, {-24.f, -14.f},
                      {-28.f, -20.f}, {-24.f, -26.f}, {28.f, -9.f}, {24.f, -14.f}, {28.f, -20.f}, {24.f, -26.f}})
    m.Tree(x, z, TreeKind::SnowPine, 1.2f);
  // clang-format on
  const Color ice = Color::FromHex(0xbfe6f5);
  m.Block("IceBlock", -9, 6, 2, 2, 1.5f, ice);
  m.Block("IceBlock", 10, -10, 3, 2, 2, ice);
  m.Rock(17, 6, 1.3f);
  m.Rock(-15, -9, 1.2f);
  m.Rock(-6, -11, 0.9f);

  m.SpawnPoints();
  m.Zones();
  m.Spawner("Spawner_Drifts", -17, 14, 22, 16, {{13, 2, 16, 19}, {6, 1, 17, 20}});
  m.Spawner("Spawner_Icefall", 17, 14, 22, 16, {{7, 1, 19, 21}, {13, 1, 17, 20}, {15, 1, 16, 19}});
  m.Portal(MapName(4));
  m.Gate(true, Id::C, MapName(2), false);
  // BuildTown uses the same identifier D for its gate back to MapName(3), so both ends of this
  // link have to change together.
  m.Gate(false, Id::D, MapName(4), false);
  m.Encounters();
  m.Trainers();
  m.Finish();
}

}  // namespace cf::content::maps
