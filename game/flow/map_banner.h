#pragma once
#include <functional>
#include <string>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Text;

// A map's title and the levels of its wild monsters, from its spawners'
// tables (the loop bonus included).
struct MapLevels {
  int min = 0, max = 0;
  bool known() const { return max > 0; }
};
MapLevels WildLevelsOf(Scene* scene);

// The player-facing name of a map scene ("Map1" -> "Whispering Forest");
// each run's content fills it in (it is kept per world), unset answers the scene name.
std::function<std::string(const std::string& scene)>& MapTitleSource();
std::string MapTitle(const std::string& scene);

// On arrival in a map during play, a banner with the map's name and its wild
// levels slides down from the top, stays a few seconds, and goes.
class MapBanner : public NVBehaviour {
 public:
  Ref<Text> title;
  Ref<Text> levels;
  static constexpr float SHOW_SECONDS = 3.5f;

  void Update() override;
  // Shows the banner for the loaded map now.
  void Announce(Scene* scene);
  const std::string& announced() const { return _announced; }

 private:
  std::string _announced;
  float _hideAt = -1;
};

// A text on the loading screen naming the map being travelled to.
class LoadingTitle : public NVBehaviour {
 public:
  Ref<Text> text;
  void Update() override;

 private:
  std::string _shown;
};

}  // namespace cf
