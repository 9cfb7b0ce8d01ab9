#pragma once
// How C++ member and argument types map onto Value: the kind a type is read
// and written as, and the conversions both ways. Included by the type builder
// only; registered code never needs it directly.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/asset.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace engine::detail {

template <class U>
constexpr TypeCategory CategoryOf() {
  if constexpr (std::is_base_of_v<SceneObject, U>) return TypeCategory::SceneObject;
  else if constexpr (std::is_base_of_v<Component, U>) return TypeCategory::Component;
  else if constexpr (std::is_base_of_v<Asset, U>) return TypeCategory::Asset;
  else if constexpr (std::is_base_of_v<Object, U>) return TypeCategory::Object;
  else return TypeCategory::Record;
}

template <class U>
const RefTarget& RefTargetOf() {
  static const RefTarget target{typeid(U), CategoryOf<U>(), DemangledName(typeid(U)), [](const Object& o) {
                                  if constexpr (std::is_same_v<U, Object>) return true;
                                  else return dynamic_cast<const U*>(&o) != nullptr;
                                }};
  return target;
}

template <class M>
struct ValueTraits {
  static constexpr bool supported = false;
};

// Types that a Value holds as they are.
template <class M, ValueKind K>
struct StoredTraits {
  static constexpr bool supported = true;
  static constexpr bool stored = true;
  static TypeDesc Desc() { return {K}; }
  static void Read(const M& m, Value& out) { out.Set(m); }
  static bool Write(M& m, const Value& v) {
    const M* held = v.TryGet<M>();
    if (!held) return false;
    m = *held;
    return true;
  }
};

template <>
struct ValueTraits<bool> : StoredTraits<bool, ValueKind::Bool> {};
template <>
struct ValueTraits<int32_t> : StoredTraits<int32_t, ValueKind::Int> {};
template <>
struct ValueTraits<float> : StoredTraits<float, ValueKind::Float> {};
template <>
struct ValueTraits<double> : StoredTraits<double, ValueKind::Double> {};
template <>
struct ValueTraits<std::string> : StoredTraits<std::string, ValueKind::String> {};
template <>
struct ValueTraits<Vector2> : StoredTraits<Vector2, ValueKind::Vector2> {};
template <>
struct ValueTraits<Vector3> : StoredTraits<Vector3, ValueKind::Vector3> {};
template <>
struct ValueTraits<Vector4> : StoredTraits<Vector4, ValueKind::Vector4> {};
template <>
struct ValueTraits<Vector2Int> : StoredTraits<Vector2Int, ValueKind::Vector2Int> {};
template <>
struct ValueTraits<Vector3Int> : StoredTraits<Vector3Int, ValueKind::Vector3Int> {};
template <>
struct ValueTraits<Quaternion> : StoredTraits<Quaternion, ValueKind::Quaternion> {};
template <>
struct ValueTraits<Color> : StoredTraits<Color, ValueKind::Color> {};
template <>
struct ValueTraits<AnimationCurve> : StoredTraits<AnimationCurve, ValueKind::Curve> {};
template <>
struct ValueTraits<KeyRef> : StoredTraits<KeyRef, ValueKind::KeyRef> {};

// Enumerations are read and written as their integer value.
template <class E>
requires std::is_enum_v<E>
struct ValueTraits<E> {
  static constexpr bool supported = true;
  static constexpr bool stored = false;
  static TypeDesc Desc() { return {ValueKind::Int}; }
  static void Read(const E& m, Value& out) { out.Set(static_cast<int32_t>(m)); }
  static bool Write(E& m, const Value& v) {
    const int32_t* held = v.TryGet<int32_t>();
    if (!held) return false;
    m = static_cast<E>(*held);
    return true;
  }
};

// Layer masks are read and written as their bits, an integer (-1: every layer).
template <>
struct ValueTraits<LayerMask> {
  static constexpr bool supported = true;
  static constexpr bool stored = false;
  static TypeDesc Desc() { return {ValueKind::Int}; }
  static void Read(const LayerMask& m, Value& out) { out.Set(static_cast<int32_t>(m.value)); }
  static bool Write(LayerMask& m, const Value& v) {
    const int32_t* held = v.TryGet<int32_t>();
    if (!held) return false;
    m.value = static_cast<uint32_t>(*held);
    return true;
  }
};

// References to objects: a Value holds a Ref<Object>; writing checks the
// object's class. None (or an empty reference) clears the field.
template <class U>
struct ValueTraits<Ref<U>> {
  static constexpr bool supported = true;
  static constexpr bool stored = false;
  static TypeDesc Desc() { return {ValueKind::ObjectRef, ValueKind::None, &RefTargetOf<U>()}; }
  static void Read(const Ref<U>& m, Value& out) {
    if (Ref<Object>* held = out.TryGet<Ref<Object>>())
      *held = Ref<Object>(static_cast<const Object*>(m.get()));
    else out = Value(Ref<Object>(static_cast<const Object*>(m.get())));
  }
  static bool Write(Ref<U>& m, const Value& v) {
    if (v.IsNone()) {
      m = nullptr;
      return true;
    }
    const Ref<Object>* held = v.TryGet<Ref<Object>>();
    if (!held) return false;
    Object* object = held->get();
    if (!object) {
      m = nullptr;
      return true;
    }
    U* typed = dynamic_cast<U*>(object);
    if (!typed) return false;
    m = Ref<U>(typed);
    return true;
  }
};

template <class E>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class M>
struct IsSharedPtrVector : std::false_type {};
template <class E>
struct IsSharedPtrVector<std::vector<std::shared_ptr<E>>> : std::true_type {};

// Lists of values are arrays. Writing checks every item before changing the list.
template <class E>
requires(ValueTraits<E>::supported && !IsVector<E>::value) struct ValueTraits<std::vector<E>> {
  static constexpr bool supported = true;
  static constexpr bool stored = false;
  static TypeDesc Desc() {
    TypeDesc item = ValueTraits<E>::Desc();
    return {ValueKind::Array, item.kind, item.ref};
  }
  static void Read(const std::vector<E>& m, Value& out) {
    ValueArray* items = out.TryGet<ValueArray>();
    if (!items) {
      out = Value(ValueArray{});
      items = out.TryGet<ValueArray>();
    }
    items->resize(m.size());
    for (size_t i = 0; i < m.size(); ++i) {
      const E item = m[i];  // std::vector<bool> answers proxies
      ValueTraits<E>::Read(item, (*items)[i]);
    }
  }
  static bool Write(std::vector<E>& m, const Value& v) {
    const ValueArray* items = v.TryGet<ValueArray>();
    if (!items) return false;
    std::vector<E> result(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
      E item{};
      if (!ValueTraits<E>::Write(item, (*items)[i])) return false;
      result[i] = std::move(item);
    }
    m = std::move(result);
    return true;
  }
};

// Operation parameters: the Value itself (any argument), a value type, a
// reference, or a pointer to an object.
template <class A>
struct ArgTraits {
  static constexpr bool supported = ValueTraits<A>::supported;
  static TypeDesc Desc() { return ValueTraits<A>::Desc(); }
  // Calls `f` with the argument converted; answers false when it does not convert.
  template <class F>
  static bool With(const Value& v, F&& f) {
    if constexpr (ValueTraits<A>::stored) {
      const A* held = v.TryGet<A>();
      if (!held) return false;
      f(*held);  // no copy: strings and curves are passed from the Value
      return true;
    } else {
      A converted{};
      if (!ValueTraits<A>::Write(converted, v)) return false;
      f(converted);
      return true;
    }
  }
};

template <>
struct ArgTraits<Value> {
  static constexpr bool supported = true;
  static TypeDesc Desc() { return {ValueKind::Any}; }
  template <class F>
  static bool With(const Value& v, F&& f) {
    f(v);
    return true;
  }
};

template <class U>
requires std::is_base_of_v<Object, U>
struct ArgTraits<U*> {
  static constexpr bool supported = true;
  static TypeDesc Desc() { return ValueTraits<Ref<U>>::Desc(); }
  template <class F>
  static bool With(const Value& v, F&& f) {
    Ref<U> ref;
    if (!ValueTraits<Ref<U>>::Write(ref, v)) return false;
    f(ref.get());
    return true;
  }
};

}  // namespace engine::detail
