#pragma once
// Registration of a type with the type registry, written next to the class in
// its .cpp file, one line per field or operation:
//
//   REFLECT_TYPE(Spinner, engine::Component) {
//     type.Field("speed", &Spinner::speed);
//     type.Field("onStop", &Spinner::onStop);        // a ReactionList
//     type.Property("label", &Spinner::label, &Spinner::SetLabel);
//     type.Operation<&Spinner::Spin>("Spin");          // no argument
//     type.Operation<&Spinner::SetSpeed>("SetSpeed");  // one argument
//     type.Operation("Stop", [](Spinner& s, bool hard) { s.Stop(hard); });
//     type.Operation<&Spinner::SpinFor>("SpinFor");    // (int turns, float s):
//   }                                                  // called with [3, 1.5]
//
// Records (plain structs held by components or assets, such as an event
// handler entry) register with REFLECT_RECORD(Type) or, when they extend
// another record, REFLECT_TYPE(Type, BaseRecord).
//
// Field types: bool, int32_t, float, double, std::string, the vector,
// quaternion and colour types, AnimationCurve, KeyRef, Ref<T> of any object
// class, enumerations (as integers), std::vector of these; registered
// records and std::vector of them; std::vector<std::shared_ptr<R>> of a
// polymorphic record R, whose entries may be of any registered record type
// derived from R (written in documents as the type's name, or as an object
// with "type" and the fields); ReactionList. Operation parameters: the
// same value types, a pointer to an object, or `const Value&` (any value).
//
// The registration runs when the global registry is first used. Note that a
// static library only links the object files something refers to: a type
// that is only ever created from data must live in a file the program links.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/reflect/type_registry.h"
#include "engine/reflect/value_traits.h"

namespace engine {

class ReactionList;

namespace detail {
template <class M>
struct MemberSignature;
template <class R, class C, class... A>
struct MemberSignature<R (C::*)(A...)> {
  using Params = std::tuple<A...>;
};
template <class R, class C, class... A>
struct MemberSignature<R (C::*)(A...) const> {
  using Params = std::tuple<A...>;
};
template <class R, class C, class... A>
struct MemberSignature<R (C::*)(A...) noexcept> {
  using Params = std::tuple<A...>;
};
template <class R, class C, class... A>
struct MemberSignature<R (C::*)(A...) const noexcept> {
  using Params = std::tuple<A...>;
};

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
  using Type = std::tuple<Rest...>;
};

// The parameters an operation takes besides the object: those of a member
// function, or those after the first of a callable taking (T&, ...).
// Calls a member function known at compile time (so the call is direct).
template <class T, auto Method>
struct MethodCall {
  template <class... A>
  void operator()(T& object, const A&... a) const {
    (object.*Method)(a...);
  }
};

// Converts items[I...] to the parameters from I on, then calls `f` with
// `done` and them; answers false, calling nothing, when an item does not convert.
template <class Params, size_t I, class F, class T, class... Done>
bool CallWithItems(const F& f, T& object, const ValueArray& items, const Done&... done) {
  if constexpr (I == std::tuple_size_v<Params>) {
    std::invoke(f, object, done...);
    return true;
  } else {
    using A = std::decay_t<std::tuple_element_t<I, Params>>;
    bool called = false;
    const bool converted = ArgTraits<A>::With(items[I], [&](const auto& a) {
      called = CallWithItems<Params, I + 1>(f, object, items, done..., a);
    });
    return converted && called;
  }
}

template <class F>
struct OperationParams {
  using Type = typename DropFirst<typename MemberSignature<decltype(&F::operator())>::Params>::Type;
};
template <class F>
requires std::is_member_function_pointer_v<F>
struct OperationParams<F> {
  using Type = typename MemberSignature<F>::Params;
};
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A data member (possibly declared in a base class of T).
  template <class M, class C>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type or a base of it");
    FieldInfo& field = NewField(std::move(name));
    if constexpr (std::is_same_v<M, ReactionList>) {
      field.shape = FieldShape::Reactions;
      field.member = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
    } else if constexpr (detail::ValueTraits<M>::supported) {
      field.type = detail::ValueTraits<M>::Desc();
      field.read = [member](const void* self, Value& out) {
        detail::ValueTraits<M>::Read(static_cast<const T*>(self)->*member, out);
      };
      field.write = [member](void* self, const Value& value) {
        return detail::ValueTraits<M>::Write(static_cast<T*>(self)->*member, value);
      };
    } else if constexpr (detail::IsVector<M>::value) {
      using E = typename M::value_type;
      field.size = [member](const void* self) { return (static_cast<const T*>(self)->*member).size(); };
      field.resize = [member](void* self, size_t count) { (static_cast<T*>(self)->*member).resize(count); };
      if constexpr (detail::IsSharedPtrVector<M>::value) {
        using R = typename E::element_type;
        static_assert(std::has_virtual_destructor_v<R> && !std::is_base_of_v<Object, R>,
                      "a list of typed records holds records with a virtual destructor");
        field.shape = FieldShape::TypedRecordArray;
        field.recordIndex = typeid(R);
        field.element = [member](void* self, size_t index) -> void* {
          return dynamic_cast<void*>((static_cast<T*>(self)->*member)[index].get());
        };
        field.append = [member](void* self, std::shared_ptr<void> record, void* asElement) {
          (static_cast<T*>(self)->*member)
              .push_back(std::shared_ptr<R>(std::move(record), static_cast<R*>(asElement)));
        };
      } else {
        static_assert(std::is_class_v<E> && !std::is_base_of_v<Object, E>,
                      "a list field holds values or registered records");
        field.shape = FieldShape::RecordArray;
        field.recordIndex = typeid(E);
        field.element = [member](void* self, size_t index) -> void* {
          return &(static_cast<T*>(self)->*member)[index];
        };
      }
    } else {
      static_assert(std::is_class_v<M> && !std::is_base_of_v<Object, M>,
                    "unsupported field type: hold objects through Ref<T>, records by value");
      field.shape = FieldShape::Record;
      field.recordIndex = typeid(M);
      field.member = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
    }
    return *this;
  }

  // A value read through `get` (callable on const T&, or a const member
  // function) and written through `set` (callable on (T&, value), or a member
  // function taking the value). A setter that answers bool refuses the value
  // by answering false, so that authored data naming something unknown fails.
  template <class Get, class Set>
  TypeBuilder& Property(std::string name, Get get, Set set) {
    using M = std::decay_t<std::invoke_result_t<Get, const T&>>;
    FieldInfo& field = ReadOnly(std::move(name), get).LastField();
    field.write = [set](void* self, const Value& value) {
      M converted{};
      if (!detail::ValueTraits<M>::Write(converted, value)) return false;
      if constexpr (std::is_same_v<std::invoke_result_t<Set, T&, M>, bool>) {
        return std::invoke(set, *static_cast<T*>(self), std::move(converted));
      } else {
        std::invoke(set, *static_cast<T*>(self), std::move(converted));
        return true;
      }
    };
    return *this;
  }

  template <class Get>
  TypeBuilder& ReadOnly(std::string name, Get get) {
    using M = std::decay_t<std::invoke_result_t<Get, const T&>>;
    static_assert(detail::ValueTraits<M>::supported, "unsupported property type");
    FieldInfo& field = NewField(std::move(name));
    field.type = detail::ValueTraits<M>::Desc();
    field.read = [get](const void* self, Value& out) {
      detail::ValueTraits<M>::Read(std::invoke(get, *static_cast<const T*>(self)), out);
    };
    return *this;
  }

  // An operation from a member function of T (or of a base):
  // Operation<&Spinner::Spin>("Spin"). The member is a template argument so
  // that calls through the registry call it directly. Results are ignored.
  // An operation with several parameters is called with one array holding
  // an argument per parameter, in order (a wrong count or kind is a mismatch).
  template <auto Method>
  requires std::is_member_function_pointer_v<decltype(Method)> TypeBuilder& Operation(std::string name) {
    return AddOperation<typename detail::MemberSignature<decltype(Method)>::Params>(
        std::move(name), detail::MethodCall<T, Method>{});
  }

  // An operation from a callable taking (T&) or (T&, arguments...), or from a
  // member function pointer given at run time (one indirect call more per
  // call than the form above).
  template <class F>
  TypeBuilder& Operation(std::string name, F function) {
    return AddOperation<typename detail::OperationParams<F>::Type>(std::move(name), std::move(function));
  }

  // Adds T, with base `Base` (void for none), to `registry` and runs `body`.
  template <class Base>
  static void Register(TypeRegistry& registry, void (*body)(TypeBuilder&)) {
    static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>,
                  "Base must be a base class of the type");
    constexpr TypeCategory category = detail::CategoryOf<T>();
    auto info = std::make_unique<TypeInfo>(typeid(T), detail::DemangledName(typeid(T)), category);
    if constexpr (!std::is_void_v<Base>) {
      info->baseIndex_ = typeid(Base);
      info->toBase_ = [](void* self) -> void* { return static_cast<Base*>(static_cast<T*>(self)); };
    }
    if constexpr (category == TypeCategory::Record && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>)
      info->createRecord_ = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    if constexpr (category != TypeCategory::Record) {
      if constexpr (std::is_same_v<T, Object>) info->isInstance_ = [](const Object&) { return true; };
      else info->isInstance_ = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
      info->fromObject_ = [](Object& o) -> void* { return static_cast<T*>(&o); };
      if constexpr ((category == TypeCategory::Component || category == TypeCategory::Asset) &&
                    !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->create_ = [] { return std::unique_ptr<Object>(new T()); };
    }
    TypeInfo* added = registry.Add(std::move(info));
    if (!added) return;
    TypeBuilder builder(*added);
    if (body) body(builder);
  }

 private:
  template <class Params, class F>
  TypeBuilder& AddOperation(std::string name, F function) {
    static_assert(detail::CategoryOf<T>() != TypeCategory::Record, "records have fields, not operations");
    constexpr size_t count = std::tuple_size_v<Params>;
    auto op = std::make_unique<OperationInfo>();
    op->name = std::move(name);
    op->owner = &info_;
    op->callable = std::make_shared<const F>(std::move(function));
    if constexpr (count == 0) {
      op->call = [](const void* callable, Object& self, const Value&) {
        std::invoke(*static_cast<const F*>(callable), static_cast<T&>(self));
        return true;
      };
    } else if constexpr (count == 1) {
      using A = std::decay_t<std::tuple_element_t<0, Params>>;
      static_assert(detail::ArgTraits<A>::supported, "unsupported operation parameter type");
      op->argument = detail::ArgTraits<A>::Desc();
      op->call = [](const void* callable, Object& self, const Value& argument) {
        T& object = static_cast<T&>(self);
        const F& f = *static_cast<const F*>(callable);
        return detail::ArgTraits<A>::With(argument, [&](const auto& a) { std::invoke(f, object, a); });
      };
    } else {
      // Several parameters: one array argument, an item per parameter.
      op->argument = {ValueKind::Array};
      [&]<size_t... I>(std::index_sequence<I...>) {
        static_assert((detail::ArgTraits<std::decay_t<std::tuple_element_t<I, Params>>>::supported && ...),
                      "unsupported operation parameter type");
        op->parameters = {detail::ArgTraits<std::decay_t<std::tuple_element_t<I, Params>>>::Desc()...};
      }
      (std::make_index_sequence<count>{});
      op->call = [](const void* callable, Object& self, const Value& argument) {
        const ValueArray* items = argument.TryGet<ValueArray>();
        if (!items || items->size() != count) return false;
        return detail::CallWithItems<Params, 0>(*static_cast<const F*>(callable), static_cast<T&>(self),
                                                *items);
      };
    }
    info_.operations_.push_back(std::move(op));
    return *this;
  }

  FieldInfo& NewField(std::string name) {
    auto field = std::make_unique<FieldInfo>();
    field->name = std::move(name);
    field->owner = &info_;
    info_.fields_.push_back(std::move(field));
    return *info_.fields_.back();
  }
  FieldInfo& LastField() { return *info_.fields_.back(); }

  TypeInfo& info_;
};

namespace detail {
template <class T, class Base>
struct Registrar {
  explicit Registrar(void (*body)(TypeBuilder<T>&)) {
    QueueRegistration(
        [body](TypeRegistry& registry) { TypeBuilder<T>::template Register<Base>(registry, body); });
  }
};
}  // namespace detail

}  // namespace engine

#define ENGINE_REFLECT_JOIN2(a, b) a##b
#define ENGINE_REFLECT_JOIN(a, b) ENGINE_REFLECT_JOIN2(a, b)
#define ENGINE_REFLECT_TYPE_IMPL(Type, Base, id)                                                  \
  static void ENGINE_REFLECT_JOIN(id, Body)([[maybe_unused]] ::engine::TypeBuilder<Type> & type); \
  static const ::engine::detail::Registrar<Type, Base> ENGINE_REFLECT_JOIN(                       \
      id, Registrar){&ENGINE_REFLECT_JOIN(id, Body)};                                             \
  static void ENGINE_REFLECT_JOIN(id, Body)([[maybe_unused]] ::engine::TypeBuilder<Type> & type)

#define REFLECT_TYPE(Type, Base) \
  ENGINE_REFLECT_TYPE_IMPL(Type, Base, ENGINE_REFLECT_JOIN(engineReflect, __COUNTER__))
#define REFLECT_RECORD(Type) \
  ENGINE_REFLECT_TYPE_IMPL(Type, void, ENGINE_REFLECT_JOIN(engineReflect, __COUNTER__))
