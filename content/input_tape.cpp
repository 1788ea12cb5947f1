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
  if (!deltas.empty()) j["deltas"] = deltas;
  Json sc = Json::array();
  for (const auto& c : screens) sc.push_back(Json::array({c.frame, c.width, c.height, c.dpi}));
  j["screens"] = std::move(sc);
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
    if (j.contains("deltas")) {
      for (const auto& d : j.at("deltas")) {
        float v = d.get<float>();
        if (!(v >= 0 && v < 10)) return fail("malformed replay frame time");
        t.deltas.push_back(v);
      }
    }
    if (j.contains("screens")) {
      for (const auto& a : j.at("screens")) {
        if (!a.is_array() || a.size() != 4) return fail("malformed replay screen");
        ScreenChange c{a[0].get<long>(), a[1].get<int>(), a[2].get<int>(), a[3].get<float>()};
        if (c.width <= 0 || c.height <= 0 || c.width > 16384 || c.height > 16384 || !(c.dpi > 0))
          return fail("malformed replay screen size");
        t.screens.push_back(c);
      }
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
