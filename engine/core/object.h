#pragma once
// Every engine object (scene object, component, asset) has a name, a unique
// id and an alive state. Code that keeps an object across calls keeps a
// Ref<T>: a non-owning handle that reads as empty once the object has been
// destroyed, so that "a destroyed object compares equal to none".
//
// Refs are (slot, generation) pairs into one process-wide slot table; a slot's
// generation changes when its object dies, which empties every Ref to it.
// The table is used from the main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

using InstanceId = uint64_t;

class Object;

namespace detail {
struct RefKey {
  uint32_t slot = 0;  // 0 = none
  uint32_t generation = 0;
};
// One entry of the slot table. The table's storage is published in
// `slotData` so that resolving a ref is an inline load and compare.
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
  uint32_t nextFree = 0;
  bool reserved = false;
};
inline Slot* slotData = nullptr;
// The number of slots released so far (objects that died), for StampedRef.
inline uint64_t releasedSlots = 0;
inline Object* ResolveRef(RefKey key) {
  if (key.slot == 0) return nullptr;
  const Slot& slot = slotData[key.slot];
  return slot.generation == key.generation ? slot.object : nullptr;
}
// While a template is being copied, refs that point into the template are
// re-pointed at the copy as they are copied (see Instantiate).
RefKey RemapRef(RefKey key);
// Constant-initialised inline: no thread-local wrapper call on each Ref copy.
inline thread_local const void* activeCloneMap = nullptr;
}  // namespace detail

class Object {
 public:
  Object();
  // Copying gives the copy a fresh identity (or the one reserved for it by
  // the template copy in progress); only the name is copied.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  InstanceId GetInstanceId() const { return id_; }
  // True until the object's destruction has taken effect. An object whose
  // deferred destroy is pending is still alive until the end of the frame.
  bool IsAlive() const { return alive_; }
  virtual std::string_view TypeName() const { return "Object"; }

  detail::RefKey refKey() const { return key_; }

 protected:
  // Called by derived destructors that must empty their refs early.
  void MarkDead();

 private:
  std::string name_;
  InstanceId id_;
  detail::RefKey key_;
  bool alive_ = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* object) {
    if (object) key_ = static_cast<const Object*>(object)->refKey();
  }
  Ref(const T& object) : key_(static_cast<const Object&>(object).refKey()) {}
  Ref(const Ref& other) : key_(Copy(other.key_)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : key_(Copy(other.key())) {}
  Ref& operator=(const Ref& other) {
    key_ = Copy(other.key_);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    key_ = {};
    return *this;
  }

  T* get() const { return static_cast<T*>(detail::ResolveRef(key_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool IsAlive() const { return get() != nullptr; }

  detail::RefKey key() const { return key_; }

  // Two refs are equal when they resolve to the same live object; every ref
  // to a destroyed object equals none.
  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return static_cast<const Object*>(a.get()) == static_cast<const Object*>(b.get());
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  static detail::RefKey Copy(detail::RefKey key) {
    return detail::activeCloneMap ? detail::RemapRef(key) : key;
  }
  detail::RefKey key_;
};

// A ref that also keeps its object's address and the number of slots
// released when it was taken. While that number is unchanged nothing has
// died since, so the object is answered without reading its slot (the slot
// table lies far from the object's memory); after any death the ref is
// resolved as usual. Not copyable: a copy made while a template is copied
// would have its ref re-pointed at the copy but not its address.
template <class T>
class StampedRef {
 public:
  StampedRef(T& object) : object_(&object), ref_(object), released_(detail::releasedSlots) {}
  StampedRef(const StampedRef&) = delete;
  StampedRef& operator=(const StampedRef&) = delete;
  StampedRef(StampedRef&&) noexcept = default;
  StampedRef& operator=(StampedRef&&) noexcept = default;

  T* get() const { return detail::releasedSlots == released_ ? object_ : ref_.get(); }
  T* operator->() const { return get(); }

 private:
  T* object_;
  Ref<T> ref_;
  uint64_t released_;
};

// Dynamic cast of a ref; answers none when the object is not a T.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
  return Ref<T>(dynamic_cast<T*>(ref.get()));
}

// Number of live objects (diagnostics and leak checks in tests).
size_t LiveObjectCount();

}  // namespace engine
