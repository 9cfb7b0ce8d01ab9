#pragma once
// Internal to the content loader: the documents of one Load call and what
// has been made from them so far.
//
// A batch runs in steps, each over every document still in the running:
//   1. parse, read the kind and name, check the name is free
//   2. make assets (no field values yet) and object hierarchies (objects,
//      transforms, components)
//   3. write the plain field values, then learn the assets' key ids
//   4. write the references (objects by path, templates, assets, keys) and
//      reaction lists
//   5. fail every document that refers to a failed one, until none does
//   6. drop what the failed documents made; register the rest
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/content_library.h"
#include "engine/content/json_values.h"

namespace engine {
namespace content_detail {

enum class DocKind { Asset, Template, Scene };
enum class Pass { Values, References };

struct Doc;

// A reference from one document of the batch to another.
struct Use {
  Doc* target;
  std::string path;
  std::string what;  // "field 'settings' of Gadget refers to asset 'Fast'"
};

// A component (or an asset) whose field values come from the document.
struct FieldBlock {
  Object* object;
  const TypeInfo* type;
  const nlohmann::json* fields;
  std::string path;
};

struct Doc {
  const ContentSource* source = nullptr;
  nlohmann::json json;
  DocKind kind = DocKind::Asset;
  std::string name;
  bool failed = false;
  ContentError error;

  std::unique_ptr<Asset> asset;  // asset documents, until registered
  Ref<SceneObject> root;         // the template's root, or the scene's holder
  // Objects of a template or scene by path ("Root/Child"); more than one
  // object on a path makes the path ambiguous.
  std::map<std::string, std::vector<SceneObject*>, std::less<>> objects;
  std::vector<FieldBlock> blocks;
  std::vector<Use> uses;
};

}  // namespace content_detail

struct ContentBatch {
  explicit ContentBatch(ContentLibrary& library) : library(library) {}

  std::vector<ContentError> Run(const std::vector<ContentSource>& sources);

  // Step helpers (content_library.cpp).
  void ReadHeader(content_detail::Doc& doc);
  void ClaimName(content_detail::Doc& doc);
  void MarkFailed(content_detail::Doc& doc, const content_detail::Failure& failure);
  void Cascade();
  void Discard(content_detail::Doc& doc);
  void Commit(content_detail::Doc& doc);

  // Document reading (document_reader.cpp).
  void MakeAsset(content_detail::Doc& doc);
  void BuildObjects(content_detail::Doc& doc);
  void WriteFields(content_detail::Doc& doc, content_detail::Pass pass);

  ContentLibrary& library;
  std::vector<std::unique_ptr<content_detail::Doc>> docs;
  std::map<std::string, content_detail::Doc*, std::less<>> assets, templates, scenes;
  std::unordered_map<int32_t, content_detail::Doc*> keys;
};

}  // namespace engine
