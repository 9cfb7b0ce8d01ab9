#pragma once
// An entity that carries a template object (a tile kind, a character) and an
// ordered list of tag assets run against that template or against copies of it.
#include <vector>

#include "engine/scene/scene_object.h"
#include "framework/core/entity.h"
#include "framework/core/tag.h"

namespace Quillon {

class TemplateConnection : public Entity {
 public:
  // Not owned: templates live outside every scene, tags are assets.
  engine::Ref<engine::SceneObject> templateObject;
  std::vector<engine::Ref<Tag>> tags;

  using Entity::Entity;

  engine::SceneObject* Template() const { return templateObject.get(); }
  void SetTemplate(engine::SceneObject* object) { templateObject = object; }
  // The template of the registered connection with this id; none otherwise.
  static engine::SceneObject* GetTemplate(int32_t id);

  // Appends the tag and makes this connection its owner.
  void AddTag(Tag& tag);
  void RemoveTag(Tag& tag);
  // Runs every enabled tag in list order on the template / on `obj`; logs
  // "Applying tags to <object name>" first when debug is set.
  void RunTags();
  void RunTags(engine::SceneObject& obj);
};

}  // namespace Quillon
