#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/json.h"

namespace cf {

// The saved state of one map scene: the trainers beaten there.
struct DataScene {
  std::string nameScene;
  std::vector<std::string> idTrainerDefeated;
  bool operator==(const DataScene&) const = default;
};

// The world save: one entry per map saved so far, and the map to load next time.
struct DataGame {
  std::vector<DataScene> dataScenes;
  std::optional<std::string> lastScene;  // null in a new record
  bool operator==(const DataGame&) const = default;
};

void to_json(Json& j, const DataScene& d);
void from_json(const Json& j, DataScene& d);
void to_json(Json& j, const DataGame& d);
void from_json(const Json& j, DataGame& d);

}  // namespace cf
