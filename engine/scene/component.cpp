#include "engine/scene/component.h"

#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include <cxxabi.h>

#include "engine/core/log.h"

namespace engine {

namespace detail {
const char* DemangledName(const std::type_info& type) {
  static std::unordered_map<std::type_index, std::string> names;
  auto it = names.find(type);
  if (it != names.end()) return it->second.c_str();
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : type.name();
  std::free(raw);
  return names.emplace(type, std::move(name)).first->second.c_str();
}
}  // namespace detail

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() { MarkDead(); }

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

bool Component::IsInvoking() const { return invokeCount_ > 0; }

}  // namespace engine
