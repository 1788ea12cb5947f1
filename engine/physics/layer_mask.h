#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace cf {

// A set of physics layers (bit n = layer n), and the project's table of layer
// names. The table is shared by every world, like project settings; it starts
// with "Default" = 0, "TransparentFX" = 1, "Ignore Raycast" = 2, "Water" = 4,
// "UI" = 5, and content names the rest (for example "Player").
struct LayerMask {
  int value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}  // NOLINT: masks and ints mix freely, as in game code
  constexpr operator int() const { return value; }

  // Layer index for a name, or -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  // Name of a layer, empty when unnamed or out of range.
  static std::string LayerToName(int layer);
  // Mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  template <typename... Names>
  static int GetMask(const Names&... names) {
    return GetMask({std::string_view(names)...});
  }

  // Content sets its layer names at start-up. Layers 0..31; an empty name clears one.
  static void SetLayerName(int layer, std::string name);
  // Back to the built-in names only (tests).
  static void ResetLayerNames();
};

}  // namespace cf
