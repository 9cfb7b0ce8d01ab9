#include "game/boot/saving_notice.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/storage/sqlite_preference_store.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/text.h"
#include "tests/support/temp_dir.h"

namespace bouncer {
namespace {

const engine::Text* Notice(engine::World& world) {
  for (engine::Text* text : world.objects().FindObjectsOfType<engine::Text>())
    if (text->text == kSavingFailedNotice) return text;
  return nullptr;
}

// A store that loses its file plays on: the first refused write puts the
// banner on screen, and the writes after it add no second one.
TEST(SavingNotice, AppearsOnceWhenTheStoreCannotSave) {
  test_support::TempDir dir("saving-notice");
  engine::HeadlessWorld h;
  const std::string path = dir.File("prefs.db");
  h->SetPreferenceStore(std::make_unique<engine::SqlitePreferenceStore>(path));
  ShowNoticeWhenSavingFails(h.world());
  ASSERT_TRUE(h->prefs().SetInt("Score1", 1));
  h.Step();
  EXPECT_EQ(Notice(h.world()), nullptr);
  std::filesystem::remove(path);
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_FALSE(h->prefs().SetInt("Score1", 2 + frame));
    h.Step();
  }
  ASSERT_NE(Notice(h.world()), nullptr);
  int banners = 0;
  for (engine::Text* text : h->objects().FindObjectsOfType<engine::Text>())
    banners += text->text == kSavingFailedNotice;
  EXPECT_EQ(banners, 1);
}

}  // namespace
}  // namespace bouncer
