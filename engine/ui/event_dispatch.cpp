/*
 * Logs an exception caught from an event handler as an error, naming the component type and its
 * object.
 */
#include "engine/ui/event_dispatch.h"

#include <string>

#include "engine/core/log.h"

namespace engine::ui {

void ReportHandlerException(const Component& component, const char* what) {
  Log::Error(std::string("Exception in ") + std::string(component.TypeName()) + " on '" +
             component.gameObject().GetName() + "': " + what);
}

}  // namespace engine::ui
