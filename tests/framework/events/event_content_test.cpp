// Event assets and agents authored in JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "framework/events/event_agent.h"
#include "framework/events/global_event.h"
#include "support/content_errors.h"

namespace Quillon::Events {
namespace {
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Loads small JSON documents through a ContentLibrary and checks what they turn into, or which
// error they give. Scene wraps one handler's text in a scene document, so a test supplies just the
// handler. In the first test the scene's objects are created by LoadSceneNow after a clean load,
// and raising one event must set off the other; the second test stops at the load error.
const char* kWon =
    R"({ "kind": "asset", "type": "GlobalEvent", "name": "Won", "fields": { "id": 31, "debug": false } })";
const char* kCheer = R"({ "kind": "asset", "type": "GlobalEvent", "name": "Cheer",
  "fields": { "id": 32, "debug": false, "priority": 4 } })";

// The text is pasted in as the sole array element, so it must be one complete JSON object, and
// errors in it are reported under handlers[0].
std::string Scene(const std::string& handler) {
  return R"({ "kind": "scene", "name": "Stage", "objects": [ { "name": "Crowd", "components": [
    { "type": "EventAgent", "fields": { "invokeEventsWhenDisabled": false, "handlers": [ )" +
         handler + R"( ] } } ] } ] })";
}

TEST(EventContent, AnAuthoredAgentRaisesAnotherEventWhenItsEventIsRaised) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  const std::string handler = R"({ "eventKey": { "asset": "Won" }, "parameterType": -1,
      "eventHandler": [ { "target": { "asset": "Cheer" }, "operation": "InvokeGlobal" } ] })";
  ASSERT_THAT(test_support::ErrorTexts(
                  library.Load({{"won.json", kWon}, {"cheer.json", kCheer}, {"stage.json", Scene(handler)}})),
              IsEmpty());
  h.LoadSceneNow("Stage");
  auto* won = dynamic_cast<GlobalEvent*>(assets.Find("Won"));
  auto* cheer = dynamic_cast<GlobalEvent*>(assets.Find("Cheer"));
  ASSERT_TRUE(won && cheer);
  EXPECT_EQ(cheer->priority, 4);
  int cheers = 0;
  // The test itself raises just Won, so a count of 1 here has to come from Crowd's agent reacting
  // to it.
  EventHandlerBasic listener(cheer);
  listener.Initialize(*h->objects().Find("Crowd"), {[&](const engine::Value&) { ++cheers; }});
  won->InvokeGlobal();
  EXPECT_EQ(cheers, 1);
}

TEST(EventContent, AHandlerWithoutAnEventFailsItsDocument) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  auto errors = test_support::ErrorTexts(library.Load({{"stage.json", Scene(R"({ "name": "Lost" })")}}));
  // An assertion, because errors[0] is read next.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("stage.json: objects[0].components[0].fields.handlers[0].eventKey"));
}

}  // namespace
}  // namespace Quillon::Events
