/*
 * Raises an event asset to the receivers registered in the current world. The immediate, delayed
 * and sequenced forms end in the virtual TriggerGlobal, whose base version finds the receiver list
 * through a cached link, holds it against erasure and calls the receivers by position. Delayed
 * raises run as application routines whose handles sit in invokes until a real-time timer removes
 * them or the destructor stops them.
 */
#include "framework/events/global_event.h"

#include <algorithm>
#include <cstdlib>

#include <cxxabi.h>
#include <execinfo.h>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/world/world.h"
#include "framework/core/app_routines.h"
#include "framework/events/event_agent.h"
#include "framework/events/event_registry.h"
#include "framework/format/format.h"
#include "framework/timing/realtime_timers.h"

namespace Quillon::Events {
namespace {

EventRegistry& Registry() { return engine::World::Current().Service<EventRegistry>(); }

// The functions that led to the raise, one per line (for inspection only).
std::string CallStackText() {
  void* frames[24];
  const int count = backtrace(frames, 24);
  // The result is one allocated block holding all the strings, so a single free releases it. If it
  // is null the loop is skipped and the text stays empty.
  char** symbols = backtrace_symbols(frames, count);
  std::string text;
  for (int i = 2; i < count && symbols; ++i) {  // past this function and RecordCall
    std::string line = symbols[i];
    // "binary(mangled+0x12) [0x...]": show the function's own name when known.
    const size_t open = line.find('(');
    const size_t plus = line.find('+', open);
    // In "app(_Z3foov+0x12)" the text between the two marks is _Z3foov, shown as foo(). With
    // "app(+0x12)" there is no name between them, and the raw line is kept, as it is when
    // demangling fails.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      const std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
      if (status == 0 && demangled) line = demangled;
      std::free(demangled);
    }
    text += line;
    text += '\n';
  }
  std::free(symbols);
  return text;
}

}  // namespace

GlobalEvent::~GlobalEvent() {
  for (engine::RoutineRef& routine : invokes) StopOnApplication(routine);
  // The link may lead into the registry of a world other than the current one, so it is detached
  // through its own registry before the current world's registry forgets the event.
  if (link_.registry) link_.registry->Detach(link_);
  // Lists are keyed by address, so one left behind could be found by a later key allocated at the
  // same place.
  if (engine::World* world = engine::World::TryCurrent())
    if (EventRegistry* registry = world->FindService<EventRegistry>()) registry->Forget(*this);
}

void GlobalEvent::OnCreated() { Registry().Clear(*this); }

void GlobalEvent::RegisterHandler(IQuillonEvent& receiver, const Key& key) { Registry().Add(receiver, key); }

void GlobalEvent::DeregisterHandler(IQuillonEvent& receiver, const Key& key) {
  Registry().Remove(receiver, key);
}

void GlobalEvent::InvokeGlobal(bool value) { TriggerGlobal(engine::Value(value)); }
void GlobalEvent::InvokeGlobal(int32_t value) { TriggerGlobal(engine::Value(value)); }
void GlobalEvent::InvokeGlobal(float value) { TriggerGlobal(engine::Value(value)); }
void GlobalEvent::InvokeGlobal(const std::string& value) { TriggerGlobal(engine::Value(value)); }
void GlobalEvent::InvokeGlobal(const engine::Value& value) { TriggerGlobal(value); }

// Derived events override this step, so the typed, delayed and sequenced raises reach their
// version without further code.
void GlobalEvent::TriggerGlobal(const engine::Value& value) { RaiseToReceivers(value); }

inline EventRegistry::List* GlobalEvent::ReceiversHere() {
  engine::World* world = engine::World::TryCurrent();
  // An empty link has a null world, which would match having no current world. The second test
  // sends that case to Relink.
  if (world == link_.world && world) [[likely]]
    return link_.list;
  return Relink(world);
}

EventRegistry::List* GlobalEvent::Relink(engine::World* world) {
  // Attach needs an empty link, so the one into the previous world's registry goes first.
  if (link_.registry) link_.registry->Detach(link_);
  EventRegistry& registry = world ? world->Service<EventRegistry>() : Registry();  // none: throws
  EventRegistry::List* list = registry.Find(*this);
  // A list, once made, stays until the event is forgotten (which unlinks
  // it); before one is made there is nothing to keep.
  if (list) registry.Attach(link_, *list, world);
  return list;
}

// The hold makes Forget empty the list instead of erasing it, so the pointer stays good for the
// whole loop. Nested raises of the same event add to the count, and only the outermost one
// compacts. If A removes itself from [A, B, C] the list becomes [null, B, C] and B is still found
// at position 1; erasing A would have moved B to position 0, and the loop would have skipped it.
void GlobalEvent::RaiseToReceivers(const engine::Value& value) {
  EventRegistry::List* list = ReceiversHere();
  if (!list) [[unlikely]] {
    ReportNoReceivers();
    return;
  }
  // Holds the list for the raise (a receiver may throw: the hold ends then too).
  struct Raising {
    EventRegistry::List& list;
    explicit Raising(EventRegistry::List& l) : list(l) { ++list.raising; }
    ~Raising() {
      if (--list.raising == 0 && list.holes) [[unlikely]]
        EventRegistry::Lists::Compact(list);
    }
  } raising{*list};
  // By position, re-reading the length: a receiver added by another one
  // during the raise is reached in this raise.
  const bool withValue = !value.IsNone();
  for (size_t i = 0; i < list->receivers.size(); ++i) {
    IQuillonEvent* receiver = list->receivers[i];
    if (!receiver) continue;
    if (withValue) receiver->InvokeEvent(value);
    else receiver->InvokeEvent();
  }
  // Reached only when the loop ends normally; a raise cut short by a throwing receiver is not
  // recorded.
  if (debug) [[unlikely]]
    RecordCall();
}

// Called only when this world has no list for the event. A list whose receivers have all left
// still counts as found, so raising it reports nothing.
void GlobalEvent::ReportNoReceivers() {
  if (debug) engine::Log::Error("Global event with key " + Name() + " has no registered receivers");
}

void GlobalEvent::RecordCall() {
  EventCallLog call;
  Formatting::AppendDate(call.name, Formatting::DateTime::Now(), "H:m:s:fff");
  call.name += " Invoke";
  call.log = CallStackText();
  // The oldest record makes room: at 100 entries the first is dropped before the new one is added.
  if (calls.size() >= kMaxCallLogs) calls.erase(calls.begin());
  calls.push_back(std::move(call));
}

// The action is stored before the raise, so it precedes any history added by the receivers. It
// keeps a reference and looks the event up when run, because the event may be gone by then.
// Without an application manager only the raise happens.
void GlobalEvent::InvokeGlobalWithHistory(GlobalEvent* history) {
  if (ApplicationManager* app = ApplicationManager::Instance()) {
    engine::Ref<GlobalEvent> target(history);
    app->AddHistory([target] {
      if (GlobalEvent* event = target.get()) event->InvokeGlobal();
    });
  }
  InvokeGlobal();
}

void GlobalEvent::InvokeGlobalAfter(float seconds) {
  engine::RoutineRef routine = StartOnApplication(RaiseAfter(engine::Ref<GlobalEvent>(this), seconds));
  if (!routine.IsRunning()) return;  // already raised (no wait), or no host
  invokes.push_back(routine);
  // The clean-up's expiry reaches `invokes` on the main thread through the
  // dispatcher (RealtimeTimers), never from the timer thread.
  engine::World::Current().Service<RealtimeTimers>().Start(seconds,
                                                           [self = engine::Ref<GlobalEvent>(this), routine] {
                                                             if (GlobalEvent* event = self.get())
                                                               std::erase(event->invokes, routine);
                                                           });
}

// After the wait only the reference is used, since the event may have been destroyed meanwhile.
engine::Routine GlobalEvent::RaiseAfter(engine::Ref<GlobalEvent> self, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  if (GlobalEvent* event = self.get()) event->TriggerGlobal(kNoArgument);
}

// Accepts a scene object, a component or a transform, and does nothing for null or other kinds.
// The nearest agent ends the climb: with agents on both the parent and the grandparent, only the
// parent's is invoked.
void GlobalEvent::InvokeUpwards(engine::Object* placement) {
  engine::SceneObject* object = dynamic_cast<engine::SceneObject*>(placement);
  if (!object) {
    if (auto* component = dynamic_cast<engine::Component*>(placement)) object = &component->gameObject();
    else if (auto* transform = dynamic_cast<engine::Transform*>(placement)) object = &transform->gameObject();
  }
  if (!object) return;
  for (engine::SceneObject* up = object->parent(); up; up = up->parent())
    if (EventAgent* agent = up->GetComponent<EventAgent>()) {
      agent->InvokeEvent(this);
      return;
    }
}

std::optional<engine::Routine> GlobalEvent::StartTask() {
  // The base raise finishes within this call, so there is no routine to hand back. The delayed
  // players of a timeline go on afterwards.
  InvokeGlobal();
  return std::nullopt;
}

}  // namespace Quillon::Events

using Quillon::Events::GlobalEvent;
REFLECT_TYPE(GlobalEvent, Quillon::Key) {
  type.Field("priority", &GlobalEvent::priority);
  // The overloads share one operation name and differ in their parameter. Lambdas select each one,
  // because the bare member name would be ambiguous as a template argument.
  type.Operation("InvokeGlobal", [](GlobalEvent& e) { e.InvokeGlobal(); });
  type.Operation("InvokeGlobal", [](GlobalEvent& e, bool v) { e.InvokeGlobal(v); });
  type.Operation("InvokeGlobal", [](GlobalEvent& e, int32_t v) { e.InvokeGlobal(v); });
  type.Operation("InvokeGlobal", [](GlobalEvent& e, float v) { e.InvokeGlobal(v); });
  type.Operation("InvokeGlobal", [](GlobalEvent& e, const std::string& v) { e.InvokeGlobal(v); });
  type.Operation("InvokeGlobal", [](GlobalEvent& e, const engine::Value& v) { e.InvokeGlobal(v); });
  type.Operation<&GlobalEvent::InvokeGlobalWithHistory>("InvokeGlobalWithHistory");
  type.Operation<&GlobalEvent::InvokeGlobalAfter>("InvokeGlobalAfter");
  type.Operation<&GlobalEvent::InvokeUpwards>("InvokeUpwards");
}
