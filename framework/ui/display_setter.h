#pragma once
// The display chain: a display setter shows a value and tells the displays
// below it (its listeners) what it showed; a listener either shows its own
// value at once or waits for its parent setter and shows what the parent
// passes down. Localised texts, bound switches and texts, context names and
// tutorials are links of such chains.
//
//   parent.RegisterOnSetDisplay(action, myValue);  // action(myValue) at once if the parent already showed
//   parent.InvokeOnSetDisplay(value);              // every registered action gets `value`
//
// A listener's parent is authored as any object (`parentDisplaySetter`) and
// resolved to the setter interface once, at creation.
#include <functional>
#include <string>
#include <typeinfo>

#include "engine/core/callback_list.h"
#include "engine/core/type_name.h"
#include "engine/scene/component.h"
#include "framework/core/interface_of.h"

namespace Quillon::UI {

template <class T>
class IDisplaySetter {
 public:
  using Action = std::function<void(const T&)>;
  virtual ~IDisplaySetter() = default;
  // Calls `action(value)` at once when this setter has shown a value, then
  // subscribes it; answers the token for UnregisterOnSetDisplay.
  virtual engine::CallbackToken RegisterOnSetDisplay(Action action, const T& value) = 0;
  virtual void UnregisterOnSetDisplay(engine::CallbackToken token) = 0;
};

template <class T>
class BaseDisplaySetter : public engine::Component, public IDisplaySetter<T> {
 public:
  using Action = typename IDisplaySetter<T>::Action;

  T SetValue{};
  engine::CallbackList<const T&> OnSetDisplay;
  bool alreadyInvoked = false;

  engine::CallbackToken RegisterOnSetDisplay(Action action, const T& value) override {
    if (alreadyInvoked) action(value);
    return OnSetDisplay.Subscribe(std::move(action));
  }
  void UnregisterOnSetDisplay(engine::CallbackToken token) override { OnSetDisplay.Unsubscribe(token); }
  void InvokeOnSetDisplay(const T& value) {
    alreadyInvoked = true;
    OnSetDisplay.Invoke(value);
  }
  // The same, answering whether anybody listens.
  bool TryInvokeOnSetDisplay(const T& value) {
    InvokeOnSetDisplay(value);
    return !OnSetDisplay.Empty();
  }
};

template <class T>
class BaseDisplayListener : public BaseDisplaySetter<T> {
 public:
  using Action = typename IDisplaySetter<T>::Action;

  T OriginalValue{};
  bool waitForParentDisplay = false;
  engine::Ref<engine::Object> parentDisplaySetter;

  // The parent setter, resolved on first use (none without a parent).
  IDisplaySetter<T>* ParentDisplay() {
    if (!parentResolved_) {
      parentResolved_ = true;
      parentDisplay_ = ResolveInterface<IDisplaySetter<T>>(parentDisplaySetter.get(), "IDisplaySetter");
    }
    return parentDisplay_;
  }

  // Waits for the parent when `waitForParentDisplay` (the action then runs
  // with the parent's value whenever it shows), else runs the action now.
  void Initialize(Action intializeAction, const T& value) {
    if (waitForParentDisplay) {
      if (IDisplaySetter<T>* parent = ParentDisplay()) {
        parentToken_ = parent->RegisterOnSetDisplay(std::move(intializeAction), value);
        registered_ = true;
      }
      return;
    }
    intializeAction(value);
  }
  // Leaves the parent (components call it when destroyed).
  void UnregisterFromParent() {
    if (!registered_) return;
    registered_ = false;
    if (IDisplaySetter<T>* parent = ParentDisplay()) parent->UnregisterOnSetDisplay(parentToken_);
  }

 protected:
  BaseDisplayListener() = default;
  // A copy resolves its own parent and registers afresh.
  BaseDisplayListener(const BaseDisplayListener& other)
      : BaseDisplaySetter<T>(other),
        OriginalValue(other.OriginalValue),
        waitForParentDisplay(other.waitForParentDisplay),
        parentDisplaySetter(other.parentDisplaySetter) {}

 private:
  IDisplaySetter<T>* parentDisplay_ = nullptr;
  bool parentResolved_ = false;
  bool registered_ = false;
  engine::CallbackToken parentToken_ = 0;
};

}  // namespace Quillon::UI
