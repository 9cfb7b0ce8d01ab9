#pragma once
// A serialisable by-id reference to a key: the record that other records and
// saved lists hold instead of the key itself.
#include <cstdint>
#include <string>

namespace Quillon {

struct KeyField {
  std::string name;   // display only
  std::string guid;   // the authoring tool's identifier of the referenced asset
  int32_t keyID = 0;  // the referenced key's id
};

}  // namespace Quillon
