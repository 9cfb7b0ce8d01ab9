#pragma once
// The errors of a content load as their texts, for matchers.
#include <string>
#include <vector>

#include "engine/content/content_library.h"

namespace test_support {

inline std::vector<std::string> ErrorTexts(const std::vector<engine::ContentError>& errors) {
  std::vector<std::string> out;
  for (const engine::ContentError& e : errors) out.push_back(e.ToString());
  return out;
}

}  // namespace test_support
