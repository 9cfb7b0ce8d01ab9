#pragma once
// A data dictionary whose entries are initial values of the data-binding
// table: when keys are initialised, every entry is set into the table in
// the authored order. Values set through it at run time (the remote
// configuration writes this way) go to the table and its bound components.
#include <optional>

#include "engine/reflect/value.h"
#include "framework/core/data_dictionary.h"

namespace Quillon::DataBinding {

class DataBindingDictionary : public DataDictionary {
 public:
  using DataDictionary::DataDictionary;

  void Initialize() override;
  void Set(std::string_view key, const AnyValue& value) override;
  using DataDictionary::Set;
};

// A dictionary value as a table value: booleans, numbers, strings, vectors,
// quaternions, colours and object references as they are, a key field as
// its key; none for the list and curve types, which the table does not hold.
std::optional<engine::Value> ToBoundValue(const AnyValue& value);

}  // namespace Quillon::DataBinding
