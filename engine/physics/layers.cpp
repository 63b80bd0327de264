/*
 * Keeps one process-wide table from layer number to name, with an empty string marking a free
 * layer. Lookups search it in order, and Define only fills free entries, so a name once given is
 * never changed or removed here.
 */
#include "engine/physics/layers.h"

#include <array>

#include "engine/core/log.h"

namespace km {

namespace {
std::array<std::string, Layers::kCount>& Names() {
  // Built on first use, so it is ready even for calls made while other statics are being
  // initialised.
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n;
    n[Layers::kDefault] = "Default";
    n[1] = "TransparentFX";
    n[Layers::kIgnoreRaycast] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[Layers::kBike] = "Bike";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  auto& names = Names();
  // Free layers are skipped, so an empty name finds none of them and gives -1.
  for (int i = 0; i < kCount; ++i)
    if (!names[size_t(i)].empty() && names[size_t(i)] == name) return i;
  Log::Warning("no layer is named '" + std::string(name) + "'");
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return "";
  return Names()[size_t(layer)];
}

bool Layers::Define(int layer, std::string name) {
  if (layer < 0 || layer >= kCount || name.empty()) {
    Log::Error("layer " + std::to_string(layer) + " '" + name + "' cannot be defined");
    return false;
  }
  auto& names = Names();
  for (int i = 0; i < kCount; ++i)
    if (names[size_t(i)] == name) {
      // Repeating a definition succeeds: "Water" on 4 returns true, "Water" on 6 fails because the
      // name is used, and another name on 4 fails because the layer is.
      if (i == layer) return true;
      Log::Error("layer name '" + name + "' is already layer " + std::to_string(i));
      return false;
    }
  if (!names[size_t(layer)].empty()) {
    Log::Error("layer " + std::to_string(layer) + " is already '" + names[size_t(layer)] + "'");
    return false;
  }
  names[size_t(layer)] = std::move(name);
  return true;
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // "Default" and "Bike" give 1 | 256 = 257. If no name is known the mask is 0, which selects no
    // layer.
    if (l >= 0) mask |= Bit(l);
  }
  return mask;
}

}  // namespace km
