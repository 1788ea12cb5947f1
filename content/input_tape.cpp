#include "content/input_tape.h"

#include <fstream>
#include <sstream>

namespace cf::content {

Json InputTape::ToJson() const {
  Json j = Json::object();
  j["version"] = kVersion;
  j["seed"] = seed;
  j["settings"] = settings;
  Json ev = Json::array();
  for (const auto& e : events)
    ev.push_back(Json::array({e.frame, static_cast<int>(e.kind), e.id, e.phase, e.down ? 1 : 0, e.x, e.y}));
  j["events"] = std::move(ev);
  return j;
}

bool InputTape::FromJson(const Json& j, InputTape& out, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  if (!j.is_object()) return fail("not a replay file (expected a JSON object)");
  if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != kVersion)
    return fail("unsupported replay version");
  try {
    InputTape t;
    t.seed = j.value("seed", std::uint64_t{1});
    if (j.contains("settings")) t.settings = j["settings"];
    for (const auto& a : j.at("events")) {
      if (!a.is_array() || a.size() != 7) return fail("malformed replay event");
      InputEvent e;
      e.frame = a[0].get<long>();
      int kind = a[1].get<int>();
      if (kind < 0 || kind > 3) return fail("unknown replay event kind");
      e.kind = static_cast<InputEvent::Kind>(kind);
      e.id = a[2].get<int>();
      e.phase = a[3].get<int>();
      e.down = a[4].get<int>() != 0;
      e.x = a[5].get<float>();
      e.y = a[6].get<float>();
      if (!t.events.empty() && e.frame < t.events.back().frame) return fail("replay events out of order");
      t.events.push_back(e);
    }
    out = std::move(t);
    return true;
  } catch (const std::exception& ex) {
    return fail(std::string("malformed replay: ") + ex.what());
  }
}

bool InputTape::Save(const std::string& path, std::string* error) const {
  std::ofstream f(path, std::ios::trunc);
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  f << DumpJson(ToJson()) << '\n';
  return static_cast<bool>(f);
}

bool InputTape::Load(const std::string& path, InputTape& out, std::string* error) {
  std::ifstream f(path);
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  auto j = ParseJson(ss.str());
  if (!j) {
    if (error) *error = path + " is not JSON";
    return false;
  }
  return FromJson(*j, out, error);
}

}  // namespace cf::content
