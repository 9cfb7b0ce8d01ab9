#pragma once
// Loading tasks: anything that loads (the asset manager, the scene loader,
// the level selection screen) registers an ITask under a task key while it
// works and deregisters it when done; loading displays read the combined
// message and progress of a key. The lists belong to the current world.
// Main thread only.
//
// The observer keeps plain pointers: a task deregisters itself before it is
// destroyed.
#include <string>
#include <string_view>

#include "engine/core/callback_list.h"

namespace Quillon {

class ITask {
 public:
  virtual ~ITask() = default;
  virtual std::string TaskKey() const = 0;
  virtual std::string TaskMessage() const = 0;
  virtual int TotalTasks() const = 0;
  virtual int CompletedTasks() const = 0;
};

class TaskObserver {
 public:
  // The task key used by every task in the system.
  static constexpr std::string_view LOADING_GENERIC = "Loading";

  // Appends the task to its key's list (a task registered twice is listed
  // twice) and raises OnTasksUpdated.
  static void RegisterTask(ITask& task);
  // Removes the first listing of the task and raises OnTasksUpdated; does
  // nothing for a task that is not listed.
  static void DeregisterTask(ITask& task);

  // The message of the first listed task that is not complete; "" if none.
  static std::string GetTaskMessage(std::string_view key);
  // Completed over total steps of the listed tasks; 1 with no task listed.
  // With tasks listed that all report a total of 0 the answer is 1 as well.
  static float GetLoadedPercent(std::string_view key);
  static int GetTaskCount(std::string_view key);

  // Raised after every successful register or deregister.
  static engine::CallbackList<>& OnTasksUpdated();
};

}  // namespace Quillon
