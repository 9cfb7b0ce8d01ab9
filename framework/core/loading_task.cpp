/*
 * Keeps a list of tasks per key in a world service and works out message and progress on demand by
 * asking the tasks, so no counts are stored. Listeners are told when a list changes, not when a
 * task advances.
 */
#include "framework/core/loading_task.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/world/world.h"

namespace Quillon {
namespace {

// The loading tasks of a world (a world service).
struct Registry {
  std::map<std::string, std::vector<ITask*>, std::less<>> tasks;
  engine::CallbackList<> onTasksUpdated;
};

Registry& State() { return engine::World::Current().Service<Registry>(); }

// The list of a key, made empty on first use.
std::vector<ITask*>& ListOf(std::string_view key) {
  // The transparent comparator lets find take the view directly; a string is built only when the
  // key is new. Queries come through here too, so asking about an unknown key adds an empty list.
  auto& tasks = State().tasks;
  auto it = tasks.find(key);
  if (it == tasks.end()) it = tasks.emplace(std::string(key), std::vector<ITask*>{}).first;
  return it->second;
}

}  // namespace

void TaskObserver::RegisterTask(ITask& task) {
  ListOf(task.TaskKey()).push_back(&task);
  State().onTasksUpdated.Invoke();
}

void TaskObserver::DeregisterTask(ITask& task) {
  // The task must still report the key it was registered under, or it is not found and its pointer
  // stays listed.
  auto& list = ListOf(task.TaskKey());
  auto it = std::find(list.begin(), list.end(), &task);
  if (it == list.end()) return;
  list.erase(it);
  State().onTasksUpdated.Invoke();
}

std::string TaskObserver::GetTaskMessage(std::string_view key) {
  for (ITask* task : ListOf(key))
    if (task->CompletedTasks() != task->TotalTasks()) return task->TaskMessage();
  return {};
}

float TaskObserver::GetLoadedPercent(std::string_view key) {
  const auto& list = ListOf(key);
  if (list.empty()) return 1.0f;
  // Steps are pooled, not averaged per task: 1 of 1 and 0 of 3 give 0.25. The wide sums keep many
  // int counts from overflowing.
  long long completed = 0;
  long long total = 0;
  for (ITask* task : list) {
    completed += task->CompletedTasks();
    total += task->TotalTasks();
  }
  if (total == 0) return 1.0f;
  return static_cast<float>(static_cast<double>(completed) / static_cast<double>(total));
}

int TaskObserver::GetTaskCount(std::string_view key) { return static_cast<int>(ListOf(key).size()); }

engine::CallbackList<>& TaskObserver::OnTasksUpdated() { return State().onTasksUpdated; }

}  // namespace Quillon
