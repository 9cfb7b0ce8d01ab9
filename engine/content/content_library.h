#pragma once
// Authored data: assets, templates and scenes as JSON documents (the format
// is described in docs/content-format.md), read through the type registry.
//
// - An asset document makes one asset and puts it in the asset registry.
// - A template document makes an inactive hierarchy outside every scene
//   (World::CreateTemplate); copies are made with World::Instantiate.
// - A scene document joins the world's scene build list under its name;
//   loading that scene builds a copy of the document's objects.
//
// Documents loaded together may refer to each other in any order. Each loads
// whole or not at all: a document that fails (bad JSON, unknown type or
// field, wrong value type, dangling reference, or a reference to a document
// that failed) gets one ContentError naming the file, the path inside it and
// the field, and leaves nothing registered.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset_registry.h"
#include "engine/content/load_error.h"
#include "engine/reflect/type_registry.h"
#include "engine/world/world.h"

namespace engine {

struct ContentSource {
  std::string file;  // the name errors give
  std::string text;  // the JSON document
};

class ContentLibrary {
 public:
  // Documents larger than this are refused.
  static constexpr size_t kMaxDocumentBytes = 16u << 20;

  // Assets enter `assets` (default: the world's asset registry).
  explicit ContentLibrary(World& world);
  ContentLibrary(World& world, AssetRegistry& assets, const TypeRegistry& types = TypeRegistry::Global());
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  // Loads the documents together; answers one error per failed document, in
  // the order of the sources.
  std::vector<ContentError> Load(const std::vector<ContentSource>& sources);
  // Reads the files and loads them together. Errors name the files as given.
  std::vector<ContentError> LoadFiles(const std::vector<std::filesystem::path>& files);
  std::vector<ContentError> LoadFile(const std::filesystem::path& file) { return LoadFiles({file}); }
  // Every document under `folder` (see DocumentsIn).
  std::vector<ContentError> LoadFolder(const std::filesystem::path& folder);
  // The *.json files under `folder`, recursively, in path order; a folder
  // that cannot be read adds an error.
  static std::vector<std::filesystem::path> DocumentsIn(const std::filesystem::path& folder,
                                                        std::vector<ContentError>& errors);

  // Loaded templates by name (the name of the document's root object).
  SceneObject* FindTemplate(std::string_view name) const;
  bool HasScene(std::string_view name) const { return scenes_.count(name) > 0; }
  std::vector<std::string> TemplateNames() const;
  std::vector<std::string> SceneNames() const;

  // The documents loaded so far, in the order they were committed, for
  // checks over the whole content that name a document and a place in it.
  struct LoadedDocument {
    std::string file;
    std::string name;
    const Asset* asset = nullptr;  // an asset document's asset
    // A template's root, or the holder of a scene's objects (its children
    // are the document's "objects", in order).
    Ref<SceneObject> objects;
    bool scene = false;
  };
  const std::vector<LoadedDocument>& Documents() const { return documents_; }

  World& world() const { return world_; }
  AssetRegistry& assets() const { return assets_; }
  const TypeRegistry& types() const { return types_; }

 private:
  friend struct ContentBatch;

  World& world_;
  AssetRegistry& assets_;
  const TypeRegistry& types_;
  std::map<std::string, Ref<SceneObject>, std::less<>> templates_;
  // A scene's objects, kept as the children of one template, so that one copy
  // re-points the references between them.
  std::map<std::string, Ref<SceneObject>, std::less<>> scenes_;
  std::vector<LoadedDocument> documents_;
};

}  // namespace engine
