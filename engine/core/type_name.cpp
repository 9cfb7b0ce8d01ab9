#include "engine/core/type_name.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include <cxxabi.h>

namespace engine {

namespace detail {
const char* DemangledName(const std::type_info& type) {
  // Names are asked for from any thread (log lines of worker threads too).
  static std::mutex mutex;
  static std::unordered_map<std::type_index, std::string> names;
  std::lock_guard lock(mutex);
  auto it = names.find(type);
  if (it != names.end()) return it->second.c_str();
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : type.name();
  std::free(raw);
  return names.emplace(type, std::move(name)).first->second.c_str();
}
}  // namespace detail

}  // namespace engine
