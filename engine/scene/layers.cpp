/*
 * Maps layer numbers to names and back through one table of 32 strings, built on first use; an
 * unnamed layer holds an empty string.
 */
#include "engine/scene/layers.h"

#include <array>

namespace engine::Layers {
namespace {
std::array<std::string, kLayerCount>& Names() {
  static std::array<std::string, kLayerCount> names = [] {
    std::array<std::string, kLayerCount> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
  // Without this check an empty name would match the first unnamed layer, 3.
  if (name.empty()) return -1;
  auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

std::string LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[layer];
}

bool SetLayerName(int layer, std::string_view name) {
  if (layer < 8 || layer >= kLayerCount) return false;
  Names()[layer] = std::string(name);
  return true;
}

LayerMask GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask = LayerMask::None();
  // Each known name sets the bit of its number: "Water" and "UI" give 16 | 32 = 48.
  for (auto n : names)
    if (int layer = NameToLayer(n); layer >= 0) mask.value |= 1u << layer;
  return mask;
}

}  // namespace engine::Layers
