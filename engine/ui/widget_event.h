#pragma once
// The notification list a widget owns (a button's click, a slider's value):
// a CallbackList, whose copy (a template copy of the widget) starts empty.
#include "engine/core/callback_list.h"

namespace engine {

template <class... Args>
using WidgetEvent = CallbackList<Args...>;

}  // namespace engine
