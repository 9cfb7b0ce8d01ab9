#pragma once
// The 32 object layers and masks over them. Layer names are a project
// setting: the first five are built in, the rest may be named at start-up.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

constexpr int kLayerCount = 32;

struct LayerMask {
  uint32_t value = 0xFFFFFFFFu;
  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (value >> layer) & 1u;
  }
  static constexpr LayerMask None() { return {0}; }
  static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
  static constexpr LayerMask Of(int layer) { return {1u << layer}; }
  constexpr LayerMask operator|(LayerMask o) const { return {value | o.value}; }
  friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

namespace Layers {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = 2;
constexpr int Water = 4;
constexpr int UI = 5;

// -1 for an unknown name.
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
// Names a user layer (8..31). Answers false for a built-in or invalid layer.
bool SetLayerName(int layer, std::string_view name);
// A mask of the named layers; unknown names are ignored.
LayerMask GetMask(std::initializer_list<std::string_view> names);
}  // namespace Layers

}  // namespace engine
