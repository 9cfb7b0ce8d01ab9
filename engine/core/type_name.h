#pragma once
// The readable C++ name of a type ("Quillon::Key"), demangled once and kept.
#include <typeinfo>

namespace engine::detail {
const char* DemangledName(const std::type_info& type);
}  // namespace engine::detail
