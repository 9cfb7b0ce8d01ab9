/*
 * Holds the named slots of the current world and tells bound components when one changes. Calls by
 * name find or make a slot and go on to the slot versions, which do the work. Setting stores the
 * value first and then notifies, so refreshers read the new one.
 */
#include "framework/ui/data_binding_manager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/world/world.h"

namespace Quillon::DataBinding {
namespace {

// With the transparent equal_to<>, this lets find take a string_view without building a
// std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

// The table of a world. Slots are held by pointer so that their addresses,
// kept by bound components, never move.
struct BindingTable {
  std::unordered_map<std::string, std::unique_ptr<BindingSlot>, NameHash, std::equal_to<>> slots;
};

BindingTable& Table() { return engine::World::Current().Service<BindingTable>(); }

// Get returns a reference, so an unknown name needs a value that outlives the call.
const engine::Value kNone{};

}  // namespace

size_t BindingSlot::BoundCount() const {
  return static_cast<size_t>(std::count_if(bound_.begin(), bound_.end(), [](IBindable* b) { return b; }));
}

BindingSlot& DataBindingManager::Slot(std::string_view key) {
  auto& slots = Table().slots;
  auto it = slots.find(key);
  if (it == slots.end()) {
    auto slot = std::make_unique<BindingSlot>();
    slot->name_ = std::string(key);
    it = slots.emplace(std::string(key), std::move(slot)).first;
  }
  return *it->second;
}

BindingSlot* DataBindingManager::FindSlot(std::string_view key) {
  auto& slots = Table().slots;
  auto it = slots.find(key);
  return it == slots.end() ? nullptr : it->second.get();
}

const engine::Value& DataBindingManager::Get(std::string_view key) {
  BindingSlot* slot = FindSlot(key);
  return slot ? slot->value_ : kNone;
}

void DataBindingManager::Set(std::string_view key, const engine::Value& value) { Set(Slot(key), value); }

void DataBindingManager::Set(BindingSlot& slot, const engine::Value& value) {
  slot.value_ = value;
  // Setting none makes ContainsKey false again, but the slot and its bound components stay.
  slot.hasValue_ = !value.IsNone();
  DataChanged(slot);
}

bool DataBindingManager::ContainsKey(std::string_view key) {
  BindingSlot* slot = FindSlot(key);
  return slot && slot->hasValue_;
}

void DataBindingManager::Bind(std::string_view key, IBindable& bindable) { Bind(Slot(key), bindable); }

void DataBindingManager::Unbind(std::string_view key, IBindable& bindable) {
  if (BindingSlot* slot = FindSlot(key)) Unbind(*slot, bindable);
}

// Duplicates are kept: a component bound twice is refreshed twice and needs two Unbinds.
void DataBindingManager::Bind(BindingSlot& slot, IBindable& bindable) { slot.bound_.push_back(&bindable); }

void DataBindingManager::Unbind(BindingSlot& slot, IBindable& bindable) {
  auto it = std::find(slot.bound_.begin(), slot.bound_.end(), &bindable);
  if (it == slot.bound_.end()) return;
  // Erasing during a notification would shift the entries: with A, B, C bound and A removing
  // itself, B would move to index 0 and be missed as the loop goes on to 1.
  if (slot.depth_ > 0) {
    *it = nullptr;  // compacted once the notification is over
    slot.dirty_ = true;
  } else {
    slot.bound_.erase(it);
  }
}

void DataBindingManager::DataChanged(std::string_view key) { DataChanged(Slot(key)); }

void DataBindingManager::DataChanged(BindingSlot& slot) {
  // Refreshers may bind or unbind during the call: ones added now are first
  // told at the next change, ones removed are not told any more.
  const size_t count = slot.bound_.size();
  // A refresher may set the same slot again, so depth counts nested notifications and only the
  // outermost one compacts. The destructor does this even if a refresher throws.
  struct Depth {
    BindingSlot& slot;
    explicit Depth(BindingSlot& s) : slot(s) { ++slot.depth_; }
    ~Depth() {
      if (--slot.depth_ == 0 && slot.dirty_) {
        std::erase(slot.bound_, nullptr);
        slot.dirty_ = false;
      }
    }
  } depth(slot);
  // Indexes are used because a Bind during the call may reallocate the vector and invalidate
  // iterators.
  for (size_t i = 0; i < count; ++i)
    if (IBindable* bindable = slot.bound_[i]) bindable->UpdateBindData();
}

}  // namespace Quillon::DataBinding
