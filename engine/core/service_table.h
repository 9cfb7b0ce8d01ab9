#pragma once
// The services of one world: whatever a subsystem keeps for the running
// application (registries, managers, caches, pending transfers) lives in a
// service that the world owns. Static names that the system defines (a
// registry, a `Current`, a `Master`, an `Instance`) are facades over the
// current world's service, so that a new world starts clean and two worlds
// in one process never see each other's state.
//
// A service is any class constructible from `World&` (or by default). It is
// made on first use and found by type in constant time: every service type
// gets a small process-wide index the first time it is asked for, and the
// table is a vector indexed by it (no name look-up). Services are destroyed
// in the reverse of their creation order, so a service that asks for another
// one in its constructor (making it first) can still use it in its
// destructor. Main thread only.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class World;

namespace detail {
uint32_t NextServiceIndex();
template <class T>
uint32_t ServiceIndex() {
  static const uint32_t index = NextServiceIndex();
  return index;
}
}  // namespace detail

class ServiceTable {
 public:
  explicit ServiceTable(World& world) : world_(world) {}
  ~ServiceTable() { Clear(); }
  ServiceTable(const ServiceTable&) = delete;
  ServiceTable& operator=(const ServiceTable&) = delete;

  // The world's service of type T, made now if it does not exist yet.
  template <class T>
  T& Get() {
    const uint32_t index = detail::ServiceIndex<T>();
    if (index < byIndex_.size() && byIndex_[index]) return *static_cast<T*>(byIndex_[index]);
    return Make<T>(index);
  }

  // The service of type T if it exists, else null (never makes one).
  template <class T>
  T* Find() const {
    const uint32_t index = detail::ServiceIndex<T>();
    return index < byIndex_.size() ? static_cast<T*>(byIndex_[index]) : nullptr;
  }

  size_t size() const { return order_.size(); }

  // Destroys every service, the newest first. A service made while others
  // are being destroyed is destroyed too.
  void Clear();

 private:
  // Out of line, so that the look-up above stays small enough to inline.
  template <class T>
  [[gnu::noinline]] T& Make(uint32_t index) {
    T* made;
    if constexpr (std::is_constructible_v<T, World&>) made = new T(world_);
    else made = new T();
    // The constructor may have made other services: index after it ran.
    if (byIndex_.size() <= index) byIndex_.resize(index + 1, nullptr);
    byIndex_[index] = made;
    order_.push_back({made, [](void* p) { delete static_cast<T*>(p); }, index});
    return *made;
  }

  struct Entry {
    void* object;
    void (*destroy)(void*);
    uint32_t index;
  };
  World& world_;
  std::vector<void*> byIndex_;
  std::vector<Entry> order_;  // creation order
};

}  // namespace engine
