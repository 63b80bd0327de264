#pragma once
// Layer names of the engine: 32 layers, each entity on one (Entity::Layer()). Ray casts take a
// mask of layer bits. "Default" is 0, "Ignore Raycast" 2 (left out of the default ray mask)
// and "Bike" 8 (the player's bike colliders, which its own probes skip).
#include <initializer_list>
#include <string>
#include <string_view>

namespace km {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kBike = 8;
  static constexpr int kAll = -1;
  // Every layer but "Ignore Raycast".
  static constexpr int kDefaultRaycast = ~(1 << kIgnoreRaycast);

  // -1 (logged) when no layer has this name.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // Names a free layer; false (logged) for a bad index, an empty or already used name.
  static bool Define(int layer, std::string name);
  // The mask of the named layers; unknown names are logged and left out.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int Bit(int layer) { return layer >= 0 && layer < kCount ? int(1u << layer) : 0; }
};

}  // namespace km
