#pragma once
// Reaction lists: the reactions a designer wires to a button, an event or a
// lifecycle moment. Each entry names a target (a scene object or a component)
// and one of its registered operations, with no argument, a fixed argument,
// or the argument passed when the list runs.
//
// The operation is resolved when the entry is added (in code, or when a
// document is loaded), so a name that does not resolve is reported then and
// never when the list runs. Copies of a list made by a template copy point at
// the copied targets.
//
//   ReactionList onClick;
//   onClick.Add(door, "Open");
//   onClick.AddFixed(counter, "Add", Value(5));
//   onClick.AddPassed(label, "SetText", ValueKind::String);
//   onClick.AddFixed(score, "AddPointsAfterSeconds",   // several parameters:
//                    Value(ValueArray{10, 2.0f}));      // one array, in order
//   onClick.Invoke();            // Open(), Add(5); SetText is skipped
//   onClick.Invoke(Value("hi")); // Open(), Add(5), SetText("hi")
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"

namespace engine {

class TypeRegistry;

enum class ReactionArgument : uint8_t {
  None,    // the operation takes no argument
  Fixed,   // the entry's own value is passed
  Passed,  // the value given to Invoke is passed
};

struct ReactionEntry {
  Ref<Object> target;
  std::string operation;
  ReactionArgument argument = ReactionArgument::None;
  Value fixed;                         // Fixed
  ValueKind passed = ValueKind::None;  // Passed: Bool, Int, Float, String or Any
  const OperationInfo* resolved = nullptr;
};

class ReactionList {
 public:
  ReactionList() = default;
  // Copies hold their own entries (a template copy re-points their targets).
  ReactionList(const ReactionList& other);
  ReactionList& operator=(const ReactionList& other);
  ReactionList(ReactionList&& other) noexcept;
  ReactionList& operator=(ReactionList&& other) noexcept;
  ~ReactionList();

  // Each answers false, leaving the list unchanged, when the target's type is
  // not registered or has no operation of that name taking that argument;
  // the reason goes to `error` when given, else to the error log.
  bool Add(Object& target, std::string operation, std::string* error = nullptr);
  bool AddFixed(Object& target, std::string operation, Value argument, std::string* error = nullptr);
  // `kind` is Bool, Int, Float, String, or Any for an operation that takes
  // whatever value it is given.
  bool AddPassed(Object& target, std::string operation, ValueKind kind, std::string* error = nullptr);

  // A reaction may change the list, or destroy the object that holds it,
  // while it runs: the run goes on over the entries it started with.
  //
  // Runs every entry in order as configured. Entries that take the passed
  // argument are skipped: there is none. Destroyed targets are skipped.
  void Invoke() const { Run(nullptr); }
  // Runs every entry in order, giving `argument` to the entries that take the
  // passed argument. A value of another kind than such an entry expects is
  // logged as an error and that entry is skipped.
  void Invoke(const Value& argument) const { Run(&argument); }

  const std::vector<ReactionEntry>& entries() const;
  size_t size() const { return shared_ ? shared_->entries.size() : 0; }
  bool empty() const { return size() == 0; }
  void Clear();

  // Registry to resolve against (the global one by default); for tests.
  void SetRegistry(const TypeRegistry* registry) { registry_ = registry; }

 private:
  // The entries, shared with the runs in progress (single-threaded count).
  struct Shared {
    uint32_t refs = 1;
    std::vector<ReactionEntry> entries;
  };
  // Keeps the entries alive for a run, however the list changes meanwhile.
  struct Hold {
    Shared* shared;
    explicit Hold(Shared* s) : shared(s) { ++shared->refs; }
    ~Hold() { Release(shared); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };
  static inline const Value kNoArgument{};

  // Runs the entries; `argument` null: as configured, skipping passed ones.
  // Inline: a run is a loop of calls in the caller's frame.
  void Run(const Value* argument) const {
    if (!shared_) return;
    Hold hold(shared_);
    for (const ReactionEntry& entry : hold.shared->entries) {
      const Value* given = &kNoArgument;
      if (entry.argument == ReactionArgument::Fixed) {
        given = &entry.fixed;
      } else if (entry.argument == ReactionArgument::Passed) {
        if (!argument) continue;
        given = argument;
      }
      Object* target = entry.target.get();
      if (!target) continue;
      if (!entry.resolved->Invoke(*target, *given)) ReportMismatch(*entry.resolved, *target, *given);
    }
  }
  [[gnu::cold]] static void ReportMismatch(const OperationInfo& op, const Object& target,
                                           const Value& argument);

  bool AddEntry(Object& target, ReactionEntry entry, std::string* error);
  std::vector<ReactionEntry>& Mutable();
  static void Release(Shared* shared) {
    if (shared && --shared->refs == 0) Destroy(shared);
  }
  static void Destroy(Shared* shared);

  Shared* shared_ = nullptr;
  const TypeRegistry* registry_ = nullptr;
};

// The operation of `name` on `type` that an argument of `kind` can be given
// to: exactly that kind, else one taking any value (kind None: no argument).
const OperationInfo* FindOperationFor(const TypeInfo& type, std::string_view name, ValueKind kind);

// "'Door' (Spinner) has no operation 'Spin' taking a float (it has Spin(int),
// Spin(int, float))".
std::string MissingOperationMessage(const Object& target, const TypeInfo& type, std::string_view name,
                                    ValueKind kind);
// "... has no operation 'Spin' taking 3 arguments (it has Spin(int, float))".
std::string MissingOperationMessage(const Object& target, const TypeInfo& type, std::string_view name,
                                    size_t argumentCount);

// Logs that a message's argument does not convert to `op`'s parameters.
[[gnu::cold]] void ReportMessageMismatch(const OperationInfo& op, const Object& target,
                                         const Value& argument);

}  // namespace engine
