#pragma once
// A world of its own for each test: a clean key registry, and an in-memory
// preference store behind PersistentData.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/memory_preference_store.h"
#include "engine/testing/headless_world.h"
#include "framework/core/key.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon {

class KeyTest : public ::testing::Test {
 protected:
  template <class... K>
  static void Register(K&... keys) {
    Key* list[] = {&keys...};
    Key::InitializeKeys(list);
  }

  engine::LogCapture logs{false};
  engine::HeadlessWorld world;
  engine::MemoryPreferenceStore& store = dynamic_cast<engine::MemoryPreferenceStore&>(world->prefs());
};

}  // namespace Quillon
