/*
 * Builds and stores a list of operations to call on target objects, checking each when it is
 * added. Add, AddFixed and AddPassed fill an entry and leave the lookup to AddEntry, which
 * resolves the operation and appends the entry through Mutable. The entries live in a counted
 * Shared block, so a run in progress can hold the old block while the list changes. The operation
 * lookup and a mismatch report also serve Message.
 */
#include "engine/reflect/reaction_list.h"

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"

namespace engine {

namespace {
std::string TakingText(ValueKind kind) {
  if (kind == ValueKind::None) return "taking no argument";
  if (kind == ValueKind::Any) return "taking any value";
  if (kind == ValueKind::Array) return "taking an array";
  return "taking " + std::string(KindName(kind));
}

// "int", or for several parameters "an array of (int, float)".
std::string ArgumentsText(const OperationInfo& op) {
  if (op.parameters.empty()) return Describe(op.argument);
  return "an array of (" + DescribeArguments(op) + ")";
}

// Gives the reason to a caller that asked for it and logs it otherwise, not both; the constant
// false lets callers return the result directly.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  else Log::Error(message);
  return false;
}
}  // namespace

// The exact kind wins over an operation taking any value: with both Set(int) and Set(any), an int
// goes to the first. A call without an argument never falls back, so it cannot reach an operation
// that expects a value.
const OperationInfo* FindOperationFor(const TypeInfo& type, std::string_view name, ValueKind kind) {
  if (const OperationInfo* exact = type.FindOperation(name, kind)) return exact;
  return kind == ValueKind::None ? nullptr : type.FindOperation(name, ValueKind::Any);
}

namespace {
std::string MissingMessage(const Object& target, const TypeInfo& type, std::string_view name,
                           const std::string& taking) {
  std::string message = "'" + DisplayName(target) + "' (" + std::string(type.shortName()) +
                        ") has no operation '" + std::string(name) + "' " + taking;
  std::string others;
  // Goes from the type up through its bases, so inherited operations of the same name are listed
  // too, the most derived first.
  for (const TypeInfo* t = &type; t; t = t->base())
    for (const auto& op : t->operations())
      if (op->name == name) {
        if (!others.empty()) others += ", ";
        others += op->name + "(" + DescribeArguments(*op) + ")";
      }
  if (!others.empty()) message += " (it has " + others + ")";
  return message;
}
}  // namespace

std::string MissingOperationMessage(const Object& target, const TypeInfo& type, std::string_view name,
                                    ValueKind kind) {
  return MissingMessage(target, type, name, TakingText(kind));
}

std::string MissingOperationMessage(const Object& target, const TypeInfo& type, std::string_view name,
                                    size_t argumentCount) {
  return MissingMessage(
      target, type, name,
      "taking " + std::to_string(argumentCount) + (argumentCount == 1 ? " argument" : " arguments"));
}

// A copy gets its own block with a count of 1; copying does not share the block, so changing one
// list leaves the other alone.
ReactionList::ReactionList(const ReactionList& other) : registry_(other.registry_) {
  if (other.shared_) shared_ = new Shared{1, other.shared_->entries};
}

ReactionList& ReactionList::operator=(const ReactionList& other) {
  if (this == &other) return *this;
  // Copied before the old block is released, so a failed allocation leaves this list as it was.
  Shared* copy = other.shared_ ? new Shared{1, other.shared_->entries} : nullptr;
  Release(shared_);
  shared_ = copy;
  registry_ = other.registry_;
  return *this;
}

ReactionList::ReactionList(ReactionList&& other) noexcept
    : shared_(other.shared_), registry_(other.registry_) {
  // The reference moves over without touching the count; the source is left empty but keeps its
  // registry.
  other.shared_ = nullptr;
}

ReactionList& ReactionList::operator=(ReactionList&& other) noexcept {
  if (this == &other) return *this;
  Release(shared_);
  shared_ = other.shared_;
  registry_ = other.registry_;
  other.shared_ = nullptr;
  return *this;
}

ReactionList::~ReactionList() { Release(shared_); }

void ReactionList::Destroy(Shared* shared) { delete shared; }

const std::vector<ReactionEntry>& ReactionList::entries() const {
  static const std::vector<ReactionEntry> none;
  return shared_ ? shared_->entries : none;
}

std::vector<ReactionEntry>& ReactionList::Mutable() {
  if (!shared_) {
    shared_ = new Shared;
  } else if (shared_->refs > 1) {
    // A run is going over these entries: leave them to it.
    Shared* copy = new Shared{1, shared_->entries};
    Release(shared_);
    shared_ = copy;
  }
  return shared_->entries;
}

// A run in progress keeps its entries, as only this list's reference is dropped.
void ReactionList::Clear() {
  Release(shared_);
  shared_ = nullptr;
}

bool ReactionList::Add(Object& target, std::string operation, std::string* error) {
  ReactionEntry entry;
  entry.operation = std::move(operation);
  return AddEntry(target, std::move(entry), error);
}

bool ReactionList::AddFixed(Object& target, std::string operation, Value argument, std::string* error) {
  ReactionEntry entry;
  entry.operation = std::move(operation);
  entry.argument = ReactionArgument::Fixed;
  entry.fixed = std::move(argument);
  return AddEntry(target, std::move(entry), error);
}

bool ReactionList::AddPassed(Object& target, std::string operation, ValueKind kind, std::string* error) {
  switch (kind) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::Float:
    case ValueKind::String:
    case ValueKind::Any:
      break;
    default:
      return Fail(error, "a passed reaction argument is bool, int, float, string or object, not " +
                             std::string(KindName(kind)));
  }
  ReactionEntry entry;
  entry.operation = std::move(operation);
  entry.argument = ReactionArgument::Passed;
  entry.passed = kind;
  return AddEntry(target, std::move(entry), error);
}

// The list changes only in the last step, after the type, the operation and a fixed value have
// passed, so a failure leaves it untouched. The operation is kept by pointer, so the type
// information must outlive the entry.
bool ReactionList::AddEntry(Object& target, ReactionEntry entry, std::string* error) {
  const TypeRegistry& registry = registry_ ? *registry_ : TypeRegistry::Global();
  const TypeInfo* type = registry.TypeOf(target);
  if (!type)
    return Fail(error, "'" + DisplayName(target) + "' has type " + std::string(target.TypeName()) +
                           ", which is not registered");
  ValueKind kind = ValueKind::None;
  if (entry.argument == ReactionArgument::Fixed) kind = entry.fixed.kind();
  if (entry.argument == ReactionArgument::Passed) kind = entry.passed;
  const OperationInfo* op = FindOperationFor(*type, entry.operation, kind);
  if (!op) return Fail(error, MissingOperationMessage(target, *type, entry.operation, kind));
  // Matching the kind is not enough for a fixed value: an array may hold the wrong number of
  // arguments. A passed value does not exist yet and cannot be tested here.
  if (entry.argument == ReactionArgument::Fixed && !Fits(*op, entry.fixed))
    return Fail(error, "operation '" + entry.operation + "' of '" + DisplayName(target) + "' takes " +
                           ArgumentsText(*op) + ", not " + ToString(entry.fixed));
  entry.target = Ref<Object>(&target);
  entry.resolved = op;
  Mutable().push_back(std::move(entry));
  return true;
}

void ReactionList::ReportMismatch(const OperationInfo& op, const Object& target, const Value& argument) {
  Log::Error("Reaction " + op.name + " on " + DisplayName(target) + " expects " + ArgumentsText(op) +
             ", not " + ToString(argument));
}

// Called by Message::Deliver when Invoke refuses the argument.
void ReportMessageMismatch(const OperationInfo& op, const Object& target, const Value& argument) {
  Log::Error("Message " + op.name + " to " + DisplayName(target) + " expects " + ArgumentsText(op) +
             ", not " + ToString(argument));
}

}  // namespace engine
