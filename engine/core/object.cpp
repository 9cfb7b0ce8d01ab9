/*
 * Gives each object a slot and generation in one global table, so that a key kept after the object
 * dies no longer matches. Copies made while a clone map is active take the refs reserved for them,
 * so references within a template can be remapped before their targets are copied.
 */
#include "engine/core/object.h"

#include <unordered_map>
#include <vector>

#include "engine/core/clone_map.h"

namespace engine {
namespace detail {

namespace {
struct SlotTable {
  SlotTable() { slotData = slots.data(); }
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never used
  // Head of the list of free slots, linked by nextFree; 0 means empty.
  uint32_t freeHead = 0;
  size_t live = 0;
  InstanceId nextId = 1;

  RefKey Allocate() {
    uint32_t index;
    if (freeHead) {
      index = freeHead;
      freeHead = slots[index].nextFree;
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.emplace_back();
      slotData = slots.data();  // the storage may have moved
    }
    slots[index].nextFree = 0;
    return {index, slots[index].generation};
  }

  void Release(RefKey key) {
    Slot& slot = slots[key.slot];
    if (slot.generation != key.generation) return;
    slot.object = nullptr;
    slot.reserved = false;
    // Keys to the old object stop matching: once {5, 3} is released, slot 5 holds generation 4. On
    // wraparound 0 is skipped.
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    slot.nextFree = freeHead;
    freeHead = key.slot;
    ++releasedSlots;
  }
};

SlotTable& Table() {
  static SlotTable* table = new SlotTable();  // outlives every static object
  return *table;
}
}  // namespace

// Needs an active clone map. The generation check stops a stale key from mapping to the copy of
// its slot's later occupant.
RefKey RemapRef(RefKey key) {
  auto* map = static_cast<const CloneMap*>(activeCloneMap);
  auto it = map->find(key.slot);
  if (it != map->end() && it->second.original.generation == key.generation) return it->second.copy;
  return key;
}

RefKey ReserveRef() {
  RefKey key = Table().Allocate();
  Table().slots[key.slot].reserved = true;
  return key;
}

void ReleaseReservedRef(RefKey key) {
  Slot& slot = Table().slots[key.slot];
  // A copy that took the ref has cleared the flag, so only unused reservations are freed.
  if (slot.reserved && slot.object == nullptr) Table().Release(key);
}

}  // namespace detail

using detail::Table;

Object::Object() : id_(Table().nextId++), key_(Table().Allocate()) {
  Table().slots[key_.slot].object = this;
  ++Table().live;
}

Object::Object(const Object& other) : name_(other.name_), id_(Table().nextId++) {
  detail::RefKey reserved{};
  if (detail::activeCloneMap) {
    auto* map = static_cast<const detail::CloneMap*>(detail::activeCloneMap);
    auto it = map->find(other.key_.slot);
    if (it != map->end() && it->second.original.generation == other.key_.generation)
      reserved = it->second.copy;
  }
  key_ = reserved.slot ? reserved : Table().Allocate();
  Table().slots[key_.slot].object = this;
  Table().slots[key_.slot].reserved = false;
  ++Table().live;
}

Object::~Object() { MarkDead(); }

void Object::MarkDead() {
  // A derived destructor may call this before ~Object does; the second call must not count the
  // object twice.
  if (!alive_) return;
  alive_ = false;
  Table().Release(key_);
  --Table().live;
}

size_t LiveObjectCount() { return Table().live; }

}  // namespace engine
