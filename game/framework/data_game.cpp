/*
 * Converts the world save to and from JSON. On reading, a missing or null field keeps its default,
 * while a field of the wrong type throws, so the caller must be ready to treat the record as
 * unreadable.
 */
#include "game/framework/data_game.h"

namespace cf {

void to_json(Json& j, const DataScene& d) {
  j = Json::object();
  j["nameScene"] = d.nameScene;
  j["idTrainerDefeated"] = d.idTrainerDefeated;
}

void from_json(const Json& j, DataScene& d) {
  // Clears the target first, so a reused object keeps nothing from an earlier read.
  d = DataScene();
  if (!j.is_object()) throw Json::type_error::create(302, "DataScene must be an object", &j);
  if (j.contains("nameScene") && !j["nameScene"].is_null()) d.nameScene = j["nameScene"].get<std::string>();
  if (j.contains("idTrainerDefeated") && !j["idTrainerDefeated"].is_null())
    d.idTrainerDefeated = j["idTrainerDefeated"].get<std::vector<std::string>>();
}

void to_json(Json& j, const DataGame& d) {
  j = Json::object();
  Json scenes = Json::array();
  for (auto& s : d.dataScenes) scenes.push_back(Json(s));
  j["dataScenes"] = std::move(scenes);
  if (d.lastScene)
    j["lastScene"] = *d.lastScene;
  else
    j["lastScene"] = nullptr;
}

void from_json(const Json& j, DataGame& d) {
  d = DataGame();
  if (!j.is_object()) throw Json::type_error::create(302, "DataGame must be an object", &j);
  if (j.contains("dataScenes") && !j["dataScenes"].is_null())
    for (auto& e : j["dataScenes"]) d.dataScenes.push_back(e.get<DataScene>());
  if (j.contains("lastScene") && !j["lastScene"].is_null()) d.lastScene = j["lastScene"].get<std::string>();
}

}  // namespace cf
