/*
 * Implements Component's copying, teardown and the accessors that forward to its owner.
 */
#include "engine/scene/component.h"

#include "engine/core/log.h"

namespace engine {

// The copy starts without an owner, not yet awoken, with no hook slots.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() { MarkDead(); }

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

bool Component::IsInvoking() const { return invokeCount_ > 0; }

}  // namespace engine
