#pragma once
// The one value type through which fields are read and written by name and
// operations are called with an argument: a tagged union of the engine's
// authored value kinds.
//
// Reading a field into an existing Value reuses its storage, so a read of a
// number, a vector, a colour or a reference never allocates, and a read of a
// string or a curve allocates only when it outgrows what the Value held.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {

// The kinds a Value can hold, in the order of Value's alternatives.
// `Any` is not a kind of value: it marks an operation argument that takes
// whatever Value it is given (the "object" argument of reaction lists).
enum class ValueKind : uint8_t {
  None,
  Bool,
  Int,
  Float,
  Double,
  String,
  Vector2,
  Vector3,
  Vector4,
  Vector2Int,
  Vector3Int,
  Quaternion,
  Color,
  Curve,
  ObjectRef,
  KeyRef,
  Array,
  Any,
};

std::string_view KindName(ValueKind kind);

// A reference to a key asset by its id (0 = none).
struct KeyRef {
  int32_t id = 0;
  friend bool operator==(const KeyRef&, const KeyRef&) = default;
};

class Value;
using ValueArray = std::vector<Value>;

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, int32_t, float, double, std::string, Vector2, Vector3,
                               Vector4, Vector2Int, Vector3Int, Quaternion, Color, AnimationCurve,
                               Ref<Object>, KeyRef, ValueArray>;

  Value() = default;
  Value(bool v) : storage_(v) {}
  Value(int32_t v) : storage_(v) {}
  Value(float v) : storage_(v) {}
  Value(double v) : storage_(v) {}
  Value(std::string v) : storage_(std::move(v)) {}
  Value(std::string_view v) : storage_(std::string(v)) {}
  Value(const char* v) : storage_(std::string(v)) {}
  Value(const Vector2& v) : storage_(v) {}
  Value(const Vector3& v) : storage_(v) {}
  Value(const Vector4& v) : storage_(v) {}
  Value(const Vector2Int& v) : storage_(v) {}
  Value(const Vector3Int& v) : storage_(v) {}
  Value(const Quaternion& v) : storage_(v) {}
  Value(const Color& v) : storage_(v) {}
  Value(AnimationCurve v) : storage_(std::move(v)) {}
  Value(Ref<Object> v) : storage_(std::move(v)) {}
  Value(const Object* v) : storage_(Ref<Object>(v)) {}
  Value(KeyRef v) : storage_(v) {}
  Value(ValueArray v) : storage_(std::move(v)) {}

  ValueKind kind() const { return static_cast<ValueKind>(storage_.index()); }
  bool IsNone() const { return kind() == ValueKind::None; }

  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(storage_);
  }
  // The held T, or null when the Value holds another kind.
  template <class T>
  const T* TryGet() const {
    return std::get_if<T>(&storage_);
  }
  template <class T>
  T* TryGet() {
    return std::get_if<T>(&storage_);
  }
  // The held T; throws std::bad_variant_access for another kind.
  template <class T>
  const T& Get() const {
    return std::get<T>(storage_);
  }

  // Replaces the held value, reusing the storage when the kind is the same.
  template <class T>
  void Set(const T& v) {
    if (T* held = std::get_if<T>(&storage_)) *held = v;
    else storage_.template emplace<T>(v);
  }
  void Clear() { storage_.emplace<std::monostate>(); }

  const Storage& storage() const { return storage_; }

  // References compare by the object they resolve to; an empty or destroyed
  // reference equals none. Everything else compares by value.
  friend bool operator==(const Value& a, const Value& b);

 private:
  Storage storage_;
};

// A short readable form for messages: 2.5, "text", (1, 2, 3), Player, [1, 2].
std::string ToString(const Value& value);
void PrintTo(const Value& value, std::ostream* out);  // for test output

}  // namespace engine
