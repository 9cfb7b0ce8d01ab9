/*
 * Turns JSON values into typed engine values and stops at the first one that does not fit.
 * ParsePlainValue chooses a reader by kind; the readers check type, length and range, and extend
 * the path for each nested item so that an error names the exact place. Every mismatch ends in
 * Fail, which throws a Failure, so a caller either gets a complete value or none. No state is kept
 * between calls, and the path and what arguments serve only the messages.
 */
#include "engine/content/json_values.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine::content_detail {

using nlohmann::json;

// Never returns, which is why functions ending in it need no return value. Place and message stay
// separate in the Failure.
void Fail(std::string path, std::string message) { throw Failure{std::move(path), std::move(message)}; }

// With an empty path, meaning the document itself, the key stands alone: "" and "type" give
// "type", while "root" and "name" give "root.name".
std::string JoinPath(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string JoinIndex(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Keeps messages short: up to 40 characters of JSON are shown whole, so [1,2] appears as written.
// Longer arrays are described by their count, and other long values are cut to 37 characters plus
// three dots.
std::string Got(const json& j) {
  switch (j.type()) {
    case json::value_t::object:
      return "got an object";
    case json::value_t::null:
      return "got null";
    default:
      break;
  }
  std::string text = j.dump();
  if (text.size() <= 40) return "got " + text;
  if (j.is_array()) return "got an array of " + std::to_string(j.size()) + " items";
  return "got " + text.substr(0, 37) + "...";
}

namespace {
// Words all type errors alike, for instance "the tag expects a string, got 5".
[[noreturn]] void Expected(const json& j, const std::string& path, const std::string& what,
                           std::string_view expected) {
  Fail(path, what + " expects " + std::string(expected) + ", " + Got(j));
}

// A vector of N components, each read by `parse` (ParseFloat or ParseInt).
template <int N, class V, class Parse>
V ParseComponents(const json& j, const std::string& path, const std::string& what, std::string_view expected,
                  Parse parse) {
  // The length must match exactly; no missing component is filled in and no extra one is ignored.
  if (!j.is_array() || j.size() != N) Expected(j, path, what, expected);
  V v{};
  for (size_t i = 0; i < N; ++i) v[static_cast<int>(i)] = parse(j[i], JoinIndex(path, i), what);
  return v;
}

template <int N, class V>
V ParseFloats(const json& j, const std::string& path, const std::string& what, std::string_view expected) {
  return ParseComponents<N, V>(j, path, what, expected, ParseFloat);
}

// Components go through ParseInt, so [1, 2.5] is refused and not rounded.
template <int N, class V>
V ParseInts(const json& j, const std::string& path, const std::string& what, std::string_view expected) {
  return ParseComponents<N, V>(j, path, what, expected, ParseInt);
}

// Gives -1 for anything that is not a hex digit, which the caller tests as a negative value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kColorForms = "a color ([r, g, b], [r, g, b, a] or \"#rrggbb\" / \"#rrggbbaa\")";

Color ParseColor(const json& j, const std::string& path, const std::string& what) {
  if (j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') Expected(j, path, what, kColorForms);
    float channels[4] = {0, 0, 0, 1};
    // Reads two digits per step, starting after the '#'. "#ff8000" gives ff = 255/255 = 1, 80 =
    // 128/255 or about 0.502, and 00 = 0, then stops at i = 6, leaving alpha at 1. With nine
    // characters that step reads the alpha digits.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      const int hi = HexDigit(text[i + 1]), lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) Expected(j, path, what, kColorForms);
      channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) Expected(j, path, what, kColorForms);
  float channels[4] = {0, 0, 0, 1};
  // Array channels are taken as written, with no clamping or division by 255. Three items leave
  // alpha at 1.
  for (size_t i = 0; i < j.size(); ++i) channels[i] = ParseFloat(j[i], JoinIndex(path, i), what);
  return {channels[0], channels[1], channels[2], channels[3]};
}

WrapMode ParseWrapMode(const json& j, const std::string& path, const std::string& what) {
  static const std::pair<std::string_view, WrapMode> modes[] = {
      {"Default", WrapMode::Default},   {"Once", WrapMode::Once},
      {"Clamp", WrapMode::Clamp},       {"Loop", WrapMode::Loop},
      {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}};
  // Names must match exactly, including case. A value that is not a string falls through to the
  // same error as an unknown name.
  if (j.is_string())
    for (auto& [name, mode] : modes)
      if (j.get_ref<const std::string&>() == name) return mode;
  Expected(j, path, what, "a wrap mode (Default, Once, Clamp, Loop, PingPong or ClampForever)");
}

// Each member is optional; one left out keeps the default of a new AnimationCurve, so {} is an
// accepted curve without keys from the document.
AnimationCurve ParseCurve(const json& j, const std::string& path, const std::string& what) {
  ExpectMembers(j, {"keys", "preWrapMode", "postWrapMode"}, path, what);
  AnimationCurve curve;
  if (auto it = j.find("keys"); it != j.end()) {
    const std::string keysPath = JoinPath(path, "keys");
    if (!it->is_array()) Expected(*it, keysPath, what, "an array of keys");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& k = (*it)[i];
      const std::string keyPath = JoinIndex(keysPath, i);
      ExpectMembers(k, {"time", "value", "inTangent", "outTangent"}, keyPath, what);
      if (!k.contains("time") || !k.contains("value"))
        Fail(keyPath, what + ": a key needs a time and a value");
      Keyframe key;
      key.time = ParseFloat(k["time"], JoinPath(keyPath, "time"), what);
      key.value = ParseFloat(k["value"], JoinPath(keyPath, "value"), what);
      // Tangents left out keep the Keyframe defaults, whereas time and value are required above.
      if (k.contains("inTangent"))
        key.inTangent = ParseFloat(k["inTangent"], JoinPath(keyPath, "inTangent"), what);
      if (k.contains("outTangent"))
        key.outTangent = ParseFloat(k["outTangent"], JoinPath(keyPath, "outTangent"), what);
      // A negative result means the key was not added, which is reported as a second key at the
      // same time.
      if (curve.AddKey(key) < 0)
        Fail(JoinPath(keyPath, "time"), what + ": two keys at time " + k["time"].dump());
    }
  }
  if (auto it = j.find("preWrapMode"); it != j.end())
    curve.preWrapMode = ParseWrapMode(*it, JoinPath(path, "preWrapMode"), what);
  if (auto it = j.find("postWrapMode"); it != j.end())
    curve.postWrapMode = ParseWrapMode(*it, JoinPath(path, "postWrapMode"), what);
  return curve;
}
}  // namespace

// The JSON library stores non-negative whole numbers as unsigned and negative ones as signed, and
// its integer test is true for both, so unsigned is tested first. 3000000000 is above 2147483647
// and falls through to the error, as does 5.0, which is stored as a float.
int32_t ParseInt(const json& j, const std::string& path, const std::string& what) {
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return static_cast<int32_t>(j.get<uint64_t>());
  } else if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(v);
  }
  Expected(j, path, what, "a 32-bit integer");
}

float ParseFloat(const json& j, const std::string& path, const std::string& what) {
  if (j.is_number()) {
    const double v = j.get<double>();
    // The range is tested on the double, before the cast, because casting a value outside the
    // float range is undefined. 1e39 is refused; whole numbers such as 5 are accepted.
    if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
  }
  Expected(j, path, what, "a finite 32-bit float");
}

// Returns a reference into the JSON, so it is valid only while that value exists unchanged.
const std::string& ParseString(const json& j, const std::string& path, const std::string& what) {
  if (!j.is_string()) Expected(j, path, what, "a string");
  return j.get_ref<const std::string&>();
}

// Refuses unknown members but does not require the allowed ones, so callers check for those they
// need. Null is not an object and fails too; a caller that accepts null has to test for it first.
void ExpectMembers(const json& object, std::initializer_list<std::string_view> allowed,
                   const std::string& path, const std::string& what) {
  if (!object.is_object()) Expected(object, path, what, "an object");
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (std::string_view name : allowed) known = known || it.key() == name;
    if (known) continue;
    std::string list;
    for (std::string_view name : allowed) list += (list.empty() ? "" : ", ") + std::string(name);
    Fail(JoinPath(path, it.key()), what + " has no member '" + it.key() + "' (it takes " + list + ")");
  }
}

Value ParsePlainValue(const json& j, ValueKind kind, const std::string& path, const std::string& what) {
  switch (kind) {
    case ValueKind::Bool:
      if (!j.is_boolean()) Expected(j, path, what, "true or false");
      return Value(j.get<bool>());
    case ValueKind::Int:
      return Value(ParseInt(j, path, what));
    case ValueKind::Float:
      return Value(ParseFloat(j, path, what));
    case ValueKind::Double:
      // The number test comes first, since get<double> on a string would throw the JSON library's
      // own exception and not a Failure. The float limit does not apply here: 1e39 is accepted.
      if (!j.is_number() || !std::isfinite(j.get<double>())) Expected(j, path, what, "a finite number");
      return Value(j.get<double>());
    case ValueKind::String:
      return Value(ParseString(j, path, what));
    case ValueKind::Vector2:
      return Value(ParseFloats<2, Vector2>(j, path, what, "[x, y]"));
    case ValueKind::Vector3:
      return Value(ParseFloats<3, Vector3>(j, path, what, "[x, y, z]"));
    case ValueKind::Vector4:
      return Value(ParseFloats<4, Vector4>(j, path, what, "[x, y, z, w]"));
    case ValueKind::Vector2Int:
      return Value(ParseInts<2, Vector2Int>(j, path, what, "[x, y] of integers"));
    case ValueKind::Vector3Int:
      return Value(ParseInts<3, Vector3Int>(j, path, what, "[x, y, z] of integers"));
    case ValueKind::Quaternion: {
      const Vector4 q = ParseFloats<4, Vector4>(j, path, what, "a quaternion [x, y, z, w]");
      // Documents write w last, but the constructor takes it first: [0, 0, 0, 1] becomes
      // Quaternion(1, 0, 0, 0), no rotation. The length is not changed here; ReadTransform
      // normalizes its own.
      return Value(Quaternion(q.w, q.x, q.y, q.z));
    }
    case ValueKind::Color:
      return Value(ParseColor(j, path, what));
    case ValueKind::Curve:
      return Value(ParseCurve(j, path, what));
    // References and arrays end here if passed in, because they need the lookups of
    // Reader::ParseValue.
    default:
      Fail(path, what + " has a type that documents cannot hold (" + std::string(KindName(kind)) + ")");
  }
}

}  // namespace engine::content_detail
