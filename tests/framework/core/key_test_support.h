#pragma once
// A clean key registry and an in-memory preference store behind
// PersistentData for each test.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/memory_preference_store.h"
#include "framework/core/key.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon {

class KeyTest : public ::testing::Test {
 protected:
  KeyTest() {
    Key::ResetRegistry();
    PersistentData::SetStore(&store);
  }
  ~KeyTest() override {
    PersistentData::SetStore(nullptr);
    Key::ResetRegistry();
  }

  template <class... K>
  static void Register(K&... keys) {
    Key* list[] = {&keys...};
    Key::InitializeKeys(list);
  }

  engine::MemoryPreferenceStore store;
  engine::LogCapture logs{false};
};

}  // namespace Quillon
