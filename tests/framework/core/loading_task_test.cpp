/*
 * Checks how TaskObserver turns the tasks registered under a key into a count, a loaded fraction
 * and one message, and when it announces a change. The fake tasks are registered by reference and
 * have settable numbers, so a test can advance a task afterwards and see the next query follow. A
 * subscription made in SetUp counts the announcements. The fixture holds its own world, which must
 * exist before the first observer call.
 */
#include "framework/core/loading_task.h"

#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"

namespace Quillon {
namespace {

struct FakeTask : ITask {
  FakeTask(std::string message, int completed, int total, std::string key = "Loading")
      : key(std::move(key)), message(std::move(message)), completed(completed), total(total) {}
  std::string TaskKey() const override { return key; }
  std::string TaskMessage() const override { return message; }
  int TotalTasks() const override { return total; }
  int CompletedTasks() const override { return completed; }
  std::string key, message;
  int completed, total;
};

class LoadingTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TaskObserver::OnTasksUpdated().Subscribe([this] { ++updates; });
  }
  engine::HeadlessWorld world;  // the task lists are the world's
  int updates = 0;
};

TEST_F(LoadingTaskTest, NoTasksMeansDoneAndSilent) {
  EXPECT_EQ(TaskObserver::LOADING_GENERIC, "Loading");
  EXPECT_EQ(TaskObserver::GetLoadedPercent("Loading"), 1.0f);
  EXPECT_EQ(TaskObserver::GetTaskMessage("Loading"), "");
  EXPECT_EQ(TaskObserver::GetTaskCount("never seen"), 0);
}

TEST_F(LoadingTaskTest, CombinesProgressAndFirstUnfinishedMessage) {
  FakeTask done("Done already", 4, 4), first("Loading Manifest", 1, 4), second("Loading themes", 3, 4);
  FakeTask elsewhere("Other key", 0, 10, "Scene");
  for (ITask* task : std::initializer_list<ITask*>{&done, &first, &second, &elsewhere})
    TaskObserver::RegisterTask(*task);
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 3);
  // Completed 4 + 1 + 3 over totals 4 + 4 + 4; the Scene task's 0 of 10 stays out because its key
  // differs.
  EXPECT_FLOAT_EQ(TaskObserver::GetLoadedPercent("Loading"), 8.0f / 12.0f);
  EXPECT_EQ(TaskObserver::GetTaskMessage("Loading"), "Loading Manifest");

  // Leaves 1 + 3 completed of 4 + 4, hence one half.
  TaskObserver::DeregisterTask(done);
  EXPECT_FLOAT_EQ(TaskObserver::GetLoadedPercent("Loading"), 0.5f);
  EXPECT_EQ(TaskObserver::GetTaskMessage("Loading"), "Loading Manifest");
  // No announcement is involved here: the message is worked out when asked for, so it moves on to
  // the next unfinished task in registration order.
  first.completed = 4;
  EXPECT_EQ(TaskObserver::GetTaskMessage("Loading"), "Loading themes");
  EXPECT_FLOAT_EQ(TaskObserver::GetLoadedPercent("Scene"), 0.0f);

  FakeTask empty("Nothing to do", 0, 0, "Empty");
  TaskObserver::RegisterTask(empty);
  EXPECT_EQ(TaskObserver::GetLoadedPercent("Empty"), 1.0f) << "a total of 0 reads as done";
}

TEST_F(LoadingTaskTest, DuplicatesAreListedTwiceAndRemovedOneAtATime) {
  FakeTask task("Loading", 0, 1);
  TaskObserver::RegisterTask(task);
  TaskObserver::RegisterTask(task);
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 2);
  TaskObserver::DeregisterTask(task);
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 1);
  TaskObserver::DeregisterTask(task);
  // Two registrations and two removals, one announcement for each.
  EXPECT_EQ(updates, 4);
  TaskObserver::DeregisterTask(task);
  EXPECT_EQ(updates, 4) << "removing a task that is not listed raises nothing";
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 0);
}

}  // namespace
}  // namespace Quillon
