/*
 * Checks two callback lists: one whose handlers edit it while it is being invoked, and one that
 * several threads subscribe to during invocation. In both, Subscribe returns a token that
 * Unsubscribe takes.
 */
#include "engine/core/callback_list.h"

#include <thread>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(CallbackList, HandlersMayChangeTheListDuringInvoke) {
  CallbackList<int> list;
  std::vector<std::string> calls;
  // Zero means not yet subscribed, so the first handler adds its extra handler only once.
  CallbackToken second = 0, added = 0;
  list.Subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    list.Unsubscribe(second);  // removed during the call: not called now
    if (!added) added = list.Subscribe([&](int) { calls.push_back("added"); });
  });
  second = list.Subscribe([&](int) { calls.push_back("second"); });
  CallbackToken self = 0;
  // Captured by reference, because the token is known only after Subscribe returns.
  self = list.Subscribe([&](int) {
    calls.push_back("self");
    list.Unsubscribe(self);
  });
  list.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "self"}));
  calls.clear();
  list.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added"}));
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_FALSE(list.Unsubscribe(second));
  CallbackList<int> copy = list;  // a component copied from a template subscribes afresh
  EXPECT_TRUE(copy.Empty());
  copy.Subscribe([](int) {});
  // Assignment leaves the target's own handler in place and brings over neither of the source's
  // two.
  copy = list;
  EXPECT_EQ(copy.Count(), 1u);
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

TEST(AtomicCallbackList, SubscriptionsFromManyThreadsAreAllKept) {
  AtomicCallbackList<> list;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  std::vector<CallbackToken> tokens(400);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread writes its own hundred slots, so the vector needs no lock.
      for (int i = 0; i < 100; ++i) tokens[t * 100 + i] = list.Subscribe([&] { ++calls; });
    });
  for (int i = 0; i < 50; ++i) list.Invoke();  // the main thread invokes meanwhile
  for (auto& th : threads) th.join();
  EXPECT_EQ(list.Count(), 400u);
  // Calls made while threads were subscribing vary from run to run, so they are discarded.
  calls = 0;
  list.Invoke();
  EXPECT_EQ(calls.load(), 400);
  for (int i = 0; i < 400; i += 2) EXPECT_TRUE(list.Unsubscribe(tokens[i]));
  EXPECT_FALSE(list.Unsubscribe(tokens[0]));
  calls = 0;
  list.Invoke();
  EXPECT_EQ(calls.load(), 200);
}

}  // namespace
}  // namespace engine
