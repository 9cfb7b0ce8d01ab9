#pragma once
// GlobalEvent: an event asset (a Key) that any code raises, with or without
// one argument, reaching every receiver registered under it in any loaded
// scene, synchronously and in registration order.
//
//   event.InvokeGlobal();        // receivers get InvokeEvent()
//   event.InvokeGlobal(5);       // receivers get InvokeEvent(Value(5))
//   event.InvokeGlobalAfter(2);  // raised after 2 s of game time
//
// The receivers of the current world are kept in its EventRegistry.
// Derived events (counters, timelines, event machines) replace the raise
// step TriggerGlobal. With `debug` set (the default of a new key), a raise
// is recorded in `calls` (the latest kMaxCallLogs) and a raise nobody
// listens to is reported.
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/value.h"
#include "engine/routine/routine.h"
#include "framework/core/key.h"
#include "framework/core/sequence_manager.h"
#include "framework/events/event_registry.h"
#include "framework/events/quillon_event.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace Quillon::Events {

class GlobalEvent : public engine::AssetOf<GlobalEvent, Key>, public ISequenced {
 public:
  struct EventCallLog {
    std::string name;  // "H:m:s:fff Invoke", local time of the raise
    std::string log;   // where it was raised from
    bool showing = false;
  };
  // The debug record keeps the latest raises only, so that an event left in
  // debug does not grow without end.
  static constexpr size_t kMaxCallLogs = 100;

  int32_t priority = 0;
  std::vector<EventCallLog> calls;
  std::vector<engine::RoutineRef> invokes;  // pending delayed raises

  using engine::AssetOf<GlobalEvent, Key>::AssetOf;
  ~GlobalEvent() override;

  // Raising now; the typed forms box their value as the argument.
  void InvokeGlobal() { TriggerGlobal(kNoArgument); }  // inline: the most frequent raise
  void InvokeGlobal(bool value);
  void InvokeGlobal(int32_t value);
  void InvokeGlobal(float value);
  void InvokeGlobal(const std::string& value);
  void InvokeGlobal(const char* value) { InvokeGlobal(std::string(value)); }
  // An argument of none raises without argument.
  void InvokeGlobal(const engine::Value& value);
  // Pushes onto the application manager's history an action that raises
  // `history` without argument, then raises this event.
  void InvokeGlobalWithHistory(GlobalEvent* history);
  // Raises without argument after `seconds` of game time. The pending raise
  // is listed in `invokes` (where a timeline's Stop cancels it) for
  // `seconds` of real time.
  void InvokeGlobalAfter(float seconds);
  // A local raise on the nearest ancestor of `placement` (its parent first;
  // not its own object) that carries an EventAgent; nothing without one.
  void InvokeUpwards(engine::Object* placement);

  // The raise step all of the above end in; an argument of none raises
  // without argument.
  virtual void TriggerGlobal(const engine::Value& value);

  // The receivers of the current world.
  static void RegisterHandler(IQuillonEvent& receiver, const Key& key);
  static void DeregisterHandler(IQuillonEvent& receiver, const Key& key);

  // Loading the asset empties the list registered under it.
  void OnCreated() override;
  void Awake() override { OnCreated(); }

  // As a sequenced item: raised without argument when its turn comes.
  int Priority() const override { return priority; }
  bool Complete() const override { return false; }
  void BeforeTask() override {}
  void SkipTask() override {}
  std::optional<engine::Routine> StartTask() override;

 protected:
  // The base raise step: every receiver, then the debug record.
  void RaiseToReceivers(const engine::Value& value);

 private:
  // The current world's receivers of this event (null: none registered
  // yet). The list found is kept in `link_` for the next raise in the same
  // world, so that a repeated raise looks nothing up.
  EventRegistry::List* ReceiversHere();
  [[gnu::noinline]] EventRegistry::List* Relink(engine::World* world);
  [[gnu::cold]] void ReportNoReceivers();
  EventRegistry::Link link_;

  engine::Routine RaiseAfter(engine::Ref<GlobalEvent> self, float seconds);
  [[gnu::cold]] void RecordCall();
};

}  // namespace Quillon::Events
