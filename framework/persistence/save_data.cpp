/*
 * Turns loosely typed save data values into the int, float or text that a preference needs. The
 * Restored functions look a key up in the map and pass what they find to the matching SaveDataTo
 * function. A missing key gives the fallback, while a value with no numeric form gives an empty
 * optional, so callers can tell the two apart.
 */
#include "framework/persistence/save_data.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace Quillon {
namespace {

// Rounding comes before the range check, so 2147483647.4 becomes 2147483647 and passes, while
// 2147483647.5 becomes 2147483648 and is refused. Ties go to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4. The checks must precede the cast, which is undefined for NaN or an out-of-range
// double.
std::optional<int32_t> RoundToInt32(double number) {
  if (!std::isfinite(number)) return std::nullopt;
  double rounded = std::nearbyint(number);  // the default rounding mode: half to even
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(rounded);
}

std::optional<double> ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars accepts neither leading blanks nor a plus sign, hence the trimming.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must use up the whole text: "12 " parses after trimming, "12abc" does not.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

template <class T, class Convert>
std::optional<T> Restored(const SaveDataMap& data, std::string_view prefsKey, T fallback,
                          std::string_view typeName, Convert convert) {
  auto it = data.find(prefsKey);
  if (it == data.end()) return fallback;
  std::optional<T> converted = convert(it->second.value);
  // Only a failed conversion is logged; a missing key has already returned quietly.
  if (!converted)
    engine::Log::Error(fmt::format("Save data value for {} cannot be converted to {}: {}", prefsKey, typeName,
                                   SaveDataToText(it->second.value)));
  return converted;
}

}  // namespace

std::optional<int32_t> SaveDataToInt32(const SaveDataValue& value) {
  return std::visit(
      [](const auto& held) -> std::optional<int32_t> {
        using T = std::decay_t<decltype(held)>;
        // A key that is present but holds nothing therefore restores as 0, not as the fallback.
        if constexpr (std::is_same_v<T, std::monostate>) return 0;
        else if constexpr (std::is_same_v<T, int32_t>) return held;
        else if constexpr (std::is_same_v<T, int64_t>) {
          if (held < std::numeric_limits<int32_t>::min() || held > std::numeric_limits<int32_t>::max())
            return std::nullopt;
          return static_cast<int32_t>(held);
        } else if constexpr (std::is_same_v<T, std::string>) {
          std::optional<double> number = ParseNumber(held);
          return number ? RoundToInt32(*number) : std::nullopt;
        } else {
          return RoundToInt32(static_cast<double>(held));
        }
      },
      value);
}

std::optional<float> SaveDataToFloat(const SaveDataValue& value) {
  // A finite number beyond the float range has no float form.
  auto narrow = [](double number) -> std::optional<float> {
    // Infinity and NaN skip this check and stay what they are as floats, whereas RoundToInt32
    // refuses them.
    if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(number);
  };
  return std::visit(
      [&](const auto& held) -> std::optional<float> {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) return 0.0f;
        else if constexpr (std::is_same_v<T, std::string>) {
          std::optional<double> number = ParseNumber(held);
          return number ? narrow(*number) : std::nullopt;
        } else {
          // Precision may be lost without failing: 16777217 becomes 16777216.
          return narrow(static_cast<double>(held));
        }
      },
      value);
}

std::string SaveDataToText(const SaveDataValue& value) {
  return std::visit(
      [](const auto& held) -> std::string {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "";
        else if constexpr (std::is_same_v<T, std::string>) return held;
        else return fmt::format("{}", held);
      },
      value);
}

std::optional<int32_t> RestoredInt(const SaveDataMap& data, std::string_view prefsKey, int32_t fallback) {
  return Restored<int32_t>(data, prefsKey, fallback, "Int32", SaveDataToInt32);
}

std::optional<float> RestoredFloat(const SaveDataMap& data, std::string_view prefsKey, float fallback) {
  return Restored<float>(data, prefsKey, fallback, "Single", SaveDataToFloat);
}

// Every held value has a text form, so this needs no optional and logs nothing.
std::string RestoredString(const SaveDataMap& data, std::string_view prefsKey, std::string_view fallback) {
  auto it = data.find(prefsKey);
  return it == data.end() ? std::string(fallback) : SaveDataToText(it->second.value);
}

}  // namespace Quillon
