/*
 * Runs one item at a time: an item holds the front slot until its own StartNext call removes it
 * and starts the next.
 */
#include "framework/core/sequence_manager.h"

#include "engine/reflect/type_builder.h"

namespace Quillon {

void SequenceManager::Run(ISequenced& head) {
  head.BeforeTask();
  if (std::optional<engine::Routine> task = head.StartTask()) StartRoutine(std::move(*task));
}

void SequenceManager::Queue(ISequenced& item) {
  if (queue.empty()) {
    // Listed before Run, so an item that finishes during its start is already at the front when
    // StartNext looks for it.
    queue.push_back(&item);
    Run(item);
    return;
  }
  if (queue.front() == &item) return;
  // Starts past the running item. With 5, 3, 3 waiting, a new 4 goes before the first 3 and a new
  // 3 goes last.
  for (size_t i = 1; i < queue.size(); ++i)
    if (queue[i]->Priority() < item.Priority()) {
      queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(i), &item);
      return;
    }
  queue.push_back(&item);
}

void SequenceManager::StartNext(ISequenced& previous) {
  if (!queue.empty() && queue.front() == &previous) queue.erase(queue.begin());
  if (!queue.empty()) Run(*queue.front());
}

}  // namespace Quillon

// Registered for authored scenes and reaction lists.
using Quillon::SequenceManager;

REFLECT_TYPE(SequenceManager, engine::Component) {}
