#pragma once
// A flat record of one object's hierarchy, kept by objects that are shown and
// hidden over and over (pooled copies, see Lifecycle::KeepActivationPlan):
// the objects, parents first, then their components in the order activation
// calls them. Activating or deactivating such an object walks this one short
// array instead of recursing through the tree. The record is made again at
// the next use whenever the hierarchy's structure changed since (a child or
// component added, removed, moved or reordered: the object's structure
// version, see SceneObject).
//
// A walk reads the plan's few counters and then its entries in order, so a
// small hierarchy's entries are kept in the plan's own block, right after the
// counters (one block of memory instead of two); a larger one spills into a
// vector.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class SceneObject;

class ActivationPlan {
 public:
  // A tile-sized hierarchy (a handful of objects and components) fits.
  static constexpr uint32_t kInlineEntries = 14;

  ActivationPlan() = default;
  ActivationPlan(const ActivationPlan&) = delete;
  ActivationPlan& operator=(const ActivationPlan&) = delete;

  // The object's structure version when the plan was recorded.
  uint32_t structure = 0;
  // Nested walks of this plan under way (a callback of the walk may show or
  // hide the object again); a plan is never recorded while it is walked.
  uint32_t walks = 0;

  bool recorded() const { return count_ > 0; }
  std::span<Object* const> objects() const { return {entries_, objectCount_}; }
  std::span<Object* const> components() const { return {entries_ + objectCount_, count_ - objectCount_}; }

  // Recording: Clear, Add every object, EndObjects, Add every component.
  void Clear() {
    count_ = objectCount_ = 0;
    spill_.clear();
    entries_ = inline_;
  }
  void Add(Object* entry) {
    if (count_ < kInlineEntries) {
      inline_[count_++] = entry;
      return;
    }
    if (count_ == kInlineEntries) spill_.assign(inline_, inline_ + kInlineEntries);
    spill_.push_back(entry);
    entries_ = spill_.data();
    ++count_;
  }
  void EndObjects() { objectCount_ = count_; }

  // Asks for the plan's block ahead, for a caller that will show or hide
  // the object shortly: its walk then finds the plan in the cache instead of
  // waiting for it after the object's own state.
  void Prefetch() const {
    const char* block = reinterpret_cast<const char*>(this);
    for (size_t at = 0; at < sizeof(*this); at += 64) __builtin_prefetch(block + at);
    __builtin_prefetch(block + sizeof(*this) - 1);
  }

 private:
  uint32_t objectCount_ = 0;
  uint32_t count_ = 0;
  Object** entries_ = inline_;  // inline_, or spill_ for a larger hierarchy
  Object* inline_[kInlineEntries] = {};
  std::vector<Object*> spill_;
};

}  // namespace engine
