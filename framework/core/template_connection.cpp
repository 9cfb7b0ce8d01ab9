/*
 * Looks up a connection's template and runs the connection's tags on it or on an object the caller
 * supplies. AddTag keeps list and owner in step by initializing the tag in the same call. Running
 * goes through Tag::RunTag, which skips disabled tags.
 */
#include "framework/core/template_connection.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace Quillon {

engine::SceneObject* TemplateConnection::GetTemplate(int32_t connectionId) {
  auto* connection = GetKey<TemplateConnection>(connectionId);
  return connection ? connection->Template() : nullptr;
}

void TemplateConnection::AddTag(Tag& tag) {
  tags.emplace_back(tag);
  tag.Initialize(*this);
}

void TemplateConnection::RemoveTag(Tag& tag) {
  // Compares by identity and erases the first match only, so a tag that was added twice stays in
  // the list once.
  auto it =
      std::find_if(tags.begin(), tags.end(), [&](const engine::Ref<Tag>& t) { return t.get() == &tag; });
  if (it != tags.end()) tags.erase(it);
}

void TemplateConnection::RunTags() {
  if (engine::SceneObject* object = Template()) RunTags(*object);
}

void TemplateConnection::RunTags(engine::SceneObject& obj) {
  if (debug) engine::Log::Info("Applying tags to " + obj.GetName());
  // A copy: a tag may add or remove tags while it runs.
  const std::vector<engine::Ref<Tag>> running = tags;
  // List order matters, as a later tag sees what earlier ones did to the object; empty references
  // are skipped.
  for (const engine::Ref<Tag>& tag : running)
    if (Tag* t = tag.get()) t->RunTag(*this, obj);
}

}  // namespace Quillon

using Quillon::TemplateConnection;
REFLECT_TYPE(TemplateConnection, Quillon::Entity) {
  type.Field("templateObject", &TemplateConnection::templateObject);
  type.Field("tags", &TemplateConnection::tags);
  type.Operation("RunTags", [](TemplateConnection& c) { c.RunTags(); });
}
