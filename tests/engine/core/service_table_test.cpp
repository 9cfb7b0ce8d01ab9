/*
 * Checks that each world makes its own services on first request, returns the same ones
 * afterwards, and destroys them newest first. Two small types log their construction and
 * destruction to a shared list, which makes the order visible.
 */
#include "engine/core/service_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world/world.h"

namespace engine {
namespace {

// Global because the world constructs the services and passes them only itself. It must point to a
// live list for as long as a world holds them.
std::vector<std::string>* g_events = nullptr;

struct Counter {
  int value = 0;
};

struct First {
  explicit First(World&) { g_events->push_back("make First"); }
  ~First() { g_events->push_back("drop First"); }
  int uses = 0;
};

// Asks for First while it is made, so First exists longer than it does.
struct Second {
  explicit Second(World& world) : first(world.Service<First>()) { g_events->push_back("make Second"); }
  ~Second() {
    // Touches First during destruction, which is valid only while First still exists.
    ++first.uses;
    g_events->push_back("drop Second");
  }
  First& first;
};

TEST(ServiceTable, EachWorldHasItsOwnServices) {
  World a;
  a.Service<Counter>().value = 7;
  {
    World b;
    EXPECT_EQ(b.FindService<Counter>(), nullptr);
    b.Service<Counter>().value = 3;
    EXPECT_EQ(a.Service<Counter>().value, 7);
    EXPECT_NE(&a.Service<Counter>(), &b.Service<Counter>());
  }
  World c;
  EXPECT_EQ(c.Service<Counter>().value, 0) << "a new world starts clean";
  EXPECT_EQ(&a.Service<Counter>(), a.FindService<Counter>()) << "found again, never re-made";
}

TEST(ServiceTable, ServicesGoNewestFirstAfterTheScenes) {
  std::vector<std::string> events;
  g_events = &events;
  {
    World world;
    world.Service<Second>();
    events.push_back("world ends");
  }
  g_events = nullptr;
  EXPECT_EQ(events, (std::vector<std::string>{"make First", "make Second", "world ends", "drop Second",
                                              "drop First"}));
}

}  // namespace
}  // namespace engine
