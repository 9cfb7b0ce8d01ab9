#pragma once
// The notification list a widget owns (a button's click, a slider's value).
// Subscriptions belong to the instance that made them: a copy of the widget
// (a template copy) starts with none.
#include "engine/core/callback_list.h"

namespace engine {

template <class... Args>
class WidgetEvent : public CallbackList<Args...> {
 public:
  WidgetEvent() = default;
  WidgetEvent(const WidgetEvent&) : CallbackList<Args...>() {}
  WidgetEvent& operator=(const WidgetEvent&) { return *this; }
};

}  // namespace engine
