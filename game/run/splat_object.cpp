/*
 * Turns a trigger contact into a splat, a lost run and a deactivated character. The splat appears
 * for whatever enters, run or no run; the other two effects each have their own flag.
 */
#include "game/run/splat_object.h"

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "game/run/scroll_map.h"

void SplatObject::OnTriggerEnter(engine::Collider& other) {
  const engine::Vector3 at = other.transform().position();
  if (engine::SceneObject* splat = splatTemplate.get())
    engine::World::Current().objects().Instantiate(*splat, at, splat->transform().rotation());
  ScrollMap* run = ScrollMap::Current();
  if (run && run->Playing() && triggerLose) run->LoseGame();
  // This does not depend on a run being played, and it comes after LoseGame, which therefore runs
  // before the character is switched off here.
  if (destroyPlayer) {
    engine::SceneObject* top = &other.gameObject();
    while (top->parent()) top = top->parent();
    top->SetActive(false);
  }
}

REFLECT_TYPE(SplatObject, engine::Component) {
  type.Field("destroyPlayer", &SplatObject::destroyPlayer);
  type.Field("triggerLose", &SplatObject::triggerLose);
  type.Field("splatTemplate", &SplatObject::splatTemplate);
}
