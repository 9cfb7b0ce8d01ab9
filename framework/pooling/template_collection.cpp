/*
 * Registers the template list as an asset type with its `collection` field.
 */
#include "framework/pooling/template_collection.h"

#include "engine/reflect/type_builder.h"

using Quillon::Pooling::TemplateCollection;
REFLECT_TYPE(TemplateCollection, engine::Asset) { type.Field("collection", &TemplateCollection::collection); }
