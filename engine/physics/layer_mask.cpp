/*
 * Keeps one process-wide table of 32 layer names and turns names into indices or bit masks through
 * it. Lookups scan the table in order, so when two layers share a name the lower index wins.
 */
#include "engine/physics/layer_mask.h"

#include <array>

#include "engine/core/log.h"

namespace cf {

namespace {

std::array<std::string, 32> Defaults() {
  std::array<std::string, 32> t;
  t[0] = "Default";
  t[1] = "TransparentFX";
  t[2] = "Ignore Raycast";
  t[4] = "Water";
  t[5] = "UI";
  return t;
}

std::array<std::string, 32>& Table() {
  static std::array<std::string, 32> table = Defaults();
  return table;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this check an empty name would match the first
  // of them, layer 3 in the default table.
  if (name.empty()) return -1;
  auto& t = Table();
  for (int i = 0; i < 32; ++i)
    if (t[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return Table()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view n : names) {
    int l = NameToLayer(n);
    // Water and UI give 1<<4 | 1<<5 = 48.
    if (l >= 0) mask |= 1u << l;
  }
  return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= 32) {
    Debug::LogError("LayerMask::SetLayerName: layer " + std::to_string(layer) + " is outside 0..31");
    return;
  }
  Table()[static_cast<std::size_t>(layer)] = std::move(name);
}

void LayerMask::ResetLayerNames() { Table() = Defaults(); }

}  // namespace cf
