/*
 * Takes JSON texts to registered assets, templates and scenes, one batch per Load call. Files are
 * first read into texts, and unreadable ones are reported and left out. Run then takes the
 * documents through its steps, finishing each step for all of them before the next, so references
 * may point forward or back. A document that throws is marked failed, loses what it had built at
 * once and is passed over from then on. After the last step failure spreads along references, and
 * the survivors are committed to the library.
 */
#include "engine/content/content_library.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/content/content_batch.h"

namespace engine {

using content_detail::Doc;
using content_detail::DocKind;
using content_detail::Failure;
using content_detail::JoinIndex;
using content_detail::JoinPath;
using content_detail::Pass;
using nlohmann::json;

namespace {
std::string_view KindWord(DocKind kind) {
  switch (kind) {
    case DocKind::Asset:
      return "asset";
    case DocKind::Template:
      return "template";
    case DocKind::Scene:
      return "scene";
  }
  return "?";
}

// Parses the text, refusing a member that appears twice in one object (the
// JSON library would keep the last silently).
json ParseStrict(const std::string& text) {
  // One frame per open object or array, outermost first. An array counts its elements so far; an
  // object keeps its current member and the members already seen.
  struct Frame {
    bool array = false;
    size_t count = 0;
    std::string key;
    std::set<std::string> keys;
  };
  std::vector<Frame> frames;
  // If the second element of the array 'objects' repeats 'name', the frames give objects, then
  // index 2 - 1 = 1, then name. The count is at least 1 here, because a path is asked for only
  // inside an object, and an array around that object has already counted it.
  auto where = [&] {
    std::string path;
    for (const Frame& f : frames) path = f.array ? JoinIndex(path, f.count - 1) : JoinPath(path, f.key);
    return path;
  };
  // Has to run before a new frame is pushed, since it counts the element in the array on top of
  // the stack.
  auto element = [&] {
    if (!frames.empty() && frames.back().array) ++frames.back().count;
  };
  auto callback = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        element();
        frames.emplace_back();
        break;
      case json::parse_event_t::array_start:
        element();
        frames.emplace_back().array = true;
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames.pop_back();
        break;
      case json::parse_event_t::key: {
        Frame& f = frames.back();
        // Stored before the check, so that where() ends in the repeated member itself.
        f.key = parsed.get<std::string>();
        if (!f.keys.insert(f.key).second)
          content_detail::Fail(where(), "member '" + f.key + "' appears twice");
        break;
      }
      case json::parse_event_t::value:
        element();
        break;
    }
    // True keeps the parsed value: the callback watches the parse and filters nothing.
    return true;
  };
  try {
    return json::parse(text, callback);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // The library puts a bracketed exception tag before its message; only the text after it is
    // kept.
    if (auto bracket = what.find("] "); what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
      what = what.substr(bracket + 2);
    content_detail::Fail("", "invalid JSON: " + what);
  }
}
}  // namespace

// --- Steps -----------------------------------------------------------------

void ContentBatch::ReadHeader(Doc& doc) {
  // Checked here as well as in ReadSource, because Load also takes texts that were not read from
  // files. A text of exactly the limit passes.
  if (doc.source->text.size() > ContentLibrary::kMaxDocumentBytes)
    content_detail::Fail("", "the document is larger than " +
                                 std::to_string(ContentLibrary::kMaxDocumentBytes >> 20) + " MiB");
  doc.json = ParseStrict(doc.source->text);
  if (!doc.json.is_object())
    content_detail::Fail("", "a document is a JSON object, " + content_detail::Got(doc.json));
  auto kindIt = doc.json.find("kind");
  if (kindIt == doc.json.end())
    content_detail::Fail("", "the document has no 'kind' (asset, template or scene)");
  const std::string& kind = content_detail::ParseString(*kindIt, "kind", "the document's kind");
  if (kind == "asset") {
    doc.kind = DocKind::Asset;
    content_detail::ExpectMembers(doc.json, {"kind", "type", "name", "fields"}, "", "an asset document");
    // Tested before indexing, as operator[] on a mutable JSON object would insert a null for a
    // missing member.
    if (!doc.json.contains("name")) content_detail::Fail("", "an asset document needs a 'name'");
    doc.name = content_detail::ParseString(doc.json["name"], "name", "the asset's name");
  } else if (kind == "template") {
    doc.kind = DocKind::Template;
    content_detail::ExpectMembers(doc.json, {"kind", "root"}, "", "a template document");
    const json* root = doc.json.contains("root") ? &doc.json["root"] : nullptr;
    if (!root || !root->is_object() || !root->contains("name"))
      content_detail::Fail("root", "a template document needs a 'root' object with a 'name'");
    // The root object's name serves as the document's name, so errors about it point at root.name.
    doc.name = content_detail::ParseString((*root)["name"], "root.name", "the object's name");
  } else if (kind == "scene") {
    doc.kind = DocKind::Scene;
    content_detail::ExpectMembers(doc.json, {"kind", "name", "objects"}, "", "a scene document");
    if (!doc.json.contains("name")) content_detail::Fail("", "a scene document needs a 'name'");
    doc.name = content_detail::ParseString(doc.json["name"], "name", "the scene's name");
  } else {
    content_detail::Fail("kind", "unknown document kind '" + kind + "' (asset, template or scene)");
  }
  if (doc.name.empty())
    content_detail::Fail(doc.kind == DocKind::Template ? "root.name" : "name", "the name is empty");
}

void ContentBatch::ClaimName(Doc& doc) {
  // Each kind has its own names, so an asset and a template may share one. The name must be free
  // among what is loaded and among this batch's claims, where the earlier source wins. A claim
  // stands even if its document fails in a later step, so the second document of that name is
  // still refused.
  auto& claimed = doc.kind == DocKind::Asset ? assets : doc.kind == DocKind::Template ? templates : scenes;
  const std::string path = doc.kind == DocKind::Template ? "root.name" : "name";
  const std::string word = (doc.kind == DocKind::Asset ? "an " : "a ") + std::string(KindWord(doc.kind));
  bool loaded = false;
  switch (doc.kind) {
    case DocKind::Asset:
      loaded = library.assets_.Contains(doc.name);
      break;
    case DocKind::Template:
      loaded = library.templates_.count(doc.name) > 0;
      break;
    case DocKind::Scene:
      loaded = library.scenes_.count(doc.name) > 0 || library.world_.scenes().BuildIndexOf(doc.name) >= 0;
      break;
  }
  if (loaded) content_detail::Fail(path, word + " named '" + doc.name + "' is already loaded");
  if (auto it = claimed.find(doc.name); it != claimed.end())
    content_detail::Fail(path, word + " named '" + doc.name + "' is also in " + it->second->source->file);
  claimed.emplace(doc.name, &doc);
}

void ContentBatch::MarkFailed(Doc& doc, const Failure& failure) {
  // The first failure is the one reported, and what the document made is discarded once.
  if (doc.failed) return;
  doc.failed = true;
  doc.error = {doc.source->file, failure.path, failure.message};
  Discard(doc);
}

void ContentBatch::Cascade() {
  // Repeats until a round changes nothing, because a failure can reach documents already passed.
  // With A using B, B using C, and C failed, the first round fails B, the second fails A and the
  // third ends the loop. Documents that refer to each other in a circle are fine as long as none
  // of them fails.
  for (bool changed = true; changed;) {
    changed = false;
    for (auto& doc : docs) {
      if (doc->failed) continue;
      for (const content_detail::Use& use : doc->uses) {
        if (!use.target->failed) continue;
        MarkFailed(*doc, {use.path, use.what + ", which did not load (" + use.target->source->file + ")"});
        changed = true;
        break;
      }
    }
  }
}

void ContentBatch::Discard(Doc& doc) {
  // Blocks and paths hold plain pointers to the objects and the asset, so they go before what they
  // point at. The uses stay, because Cascade may be walking them when it gets here.
  doc.blocks.clear();
  doc.objects.clear();
  if (SceneObject* root = doc.root.get()) library.world_.objects().DestroyImmediate(*root);
  doc.root = nullptr;
  doc.asset.reset();
}

void ContentBatch::Commit(Doc& doc) {
  ContentLibrary::LoadedDocument& loaded = library.documents_.emplace_back();
  loaded.file = doc.source->file;
  loaded.name = doc.name;
  loaded.objects = doc.root;
  loaded.scene = doc.kind == DocKind::Scene;
  switch (doc.kind) {
    case DocKind::Asset:
      // Add also calls the asset's Awake; assets later in the batch are not in the registry yet at
      // that moment.
      loaded.asset = &library.assets_.Add(std::move(doc.asset));
      break;
    case DocKind::Template:
      library.templates_[doc.name] = doc.root;
      break;
    case DocKind::Scene: {
      library.scenes_[doc.name] = doc.root;
      Ref<SceneObject> holder = doc.root;
      // Runs when the scene is loaded, after this batch is gone, so it captures its own reference
      // to the holder and nothing of doc.
      library.world_.scenes().AddSceneToBuild(doc.name, [holder](Scene&) {
        if (!holder) throw std::runtime_error("its document is no longer loaded");
        World& world = World::Current();
        // One copy of the holder re-points the references between the roots.
        SceneObject& copy = world.objects().Instantiate(*holder);
        while (copy.childCount() > 0) copy.GetChild(0).SetParent(nullptr, false);
        // The loop above has moved every child out, so this removes an empty holder and leaves the
        // scene's objects as roots.
        world.objects().DestroyImmediate(copy);
      });
      break;
    }
  }
}

std::vector<ContentError> ContentBatch::Run(const std::vector<ContentSource>& sources) {
  for (const ContentSource& source : sources) {
    auto doc = std::make_unique<Doc>();
    // Points into the caller's vector, which has to stay unchanged until Run returns.
    doc->source = &source;
    docs.push_back(std::move(doc));
  }
  // Runs one step over each document that has not failed. A Failure carries the place in the
  // document; another standard exception is reported with an empty path. Either way the remaining
  // documents go on.
  auto step = [&](auto&& work) {
    for (auto& doc : docs) {
      if (doc->failed) continue;
      try {
        work(*doc);
      } catch (const Failure& failure) {
        MarkFailed(*doc, failure);
      } catch (const std::exception& e) {
        MarkFailed(*doc, {"", std::string("loading failed: ") + e.what()});
      }
    }
  };
  step([&](Doc& doc) {
    ReadHeader(doc);
    ClaimName(doc);
  });
  step([&](Doc& doc) {
    if (doc.kind == DocKind::Asset) MakeAsset(doc);
    else BuildObjects(doc);
  });
  step([&](Doc& doc) { WriteFields(doc, Pass::Values); });
  // Key ids are read after the values, since a field may supply them. An id the registry already
  // knows is skipped, and emplace keeps the first document of the batch, which matches the
  // registry's own rule for shared ids.
  for (auto& doc : docs)
    if (!doc->failed && doc->asset)
      if (int32_t id = doc->asset->KeyId(); id != 0 && !library.assets_.FindByKeyId(id))
        keys.emplace(id, doc.get());
  step([&](Doc& doc) { WriteFields(doc, Pass::References); });
  // Asked after both passes, when values and references are in place. A false answer with an empty
  // field name is reported against the whole block.
  step([&](Doc& doc) {
    std::string field, message;
    if (doc.asset && !doc.asset->OnFieldsWritten(field, message))
      content_detail::Fail(field.empty() ? "fields" : "fields." + field, message);
    for (const content_detail::FieldBlock& block : doc.blocks)
      if (auto* component = dynamic_cast<Component*>(block.object))
        if (!component->OnFieldsWritten(field, message))
          content_detail::Fail(field.empty() ? block.path : content_detail::JoinPath(block.path, field),
                               message);
  });
  // Has to come after the last step that can fail a document and before the first Commit, which is
  // not undone.
  Cascade();

  std::vector<ContentError> errors;
  for (auto& doc : docs) {
    if (doc->failed) errors.push_back(doc->error);
    else Commit(*doc);
  }
  return errors;
}

// --- Library ---------------------------------------------------------------

ContentLibrary::ContentLibrary(World& world)
    : ContentLibrary(world, world.Service<AssetRegistry>(), TypeRegistry::Global()) {}

ContentLibrary::ContentLibrary(World& world, AssetRegistry& assets, const TypeRegistry& types)
    : world_(world), assets_(assets), types_(types) {}

std::vector<ContentError> ContentLibrary::Load(const std::vector<ContentSource>& sources) {
  ContentBatch batch(*this);
  return batch.Run(sources);
}

namespace {
bool ReadSource(const std::filesystem::path& file, ContentSource& source, std::vector<ContentError>& errors) {
  source.file = file.generic_string();
  std::error_code ec;
  // The size is asked first, so an oversized file is refused without being read into memory.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    errors.push_back({source.file, "", "cannot read the file: " + ec.message()});
    return false;
  }
  if (size > ContentLibrary::kMaxDocumentBytes) {
    errors.push_back(
        {source.file, "",
         "the document is larger than " + std::to_string(ContentLibrary::kMaxDocumentBytes >> 20) + " MiB"});
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Tests the file stream, not the text stream. A file that did not open stops here; an empty one
  // fails only the insertion into text, passes with an empty text and is then refused as invalid
  // JSON.
  if (!in) {
    errors.push_back({source.file, "", "cannot read the file"});
    return false;
  }
  source.text = text.str();
  return true;
}
}  // namespace

std::vector<ContentError> ContentLibrary::LoadFiles(const std::vector<std::filesystem::path>& files) {
  std::vector<ContentError> errors;
  std::vector<ContentSource> sources;
  for (const auto& file : files) {
    ContentSource source;
    if (ReadSource(file, source, errors)) sources.push_back(std::move(source));
  }
  std::vector<ContentError> loadErrors = Load(sources);
  errors.insert(errors.end(), loadErrors.begin(), loadErrors.end());
  // One list in file order, however the errors arose.
  std::stable_sort(errors.begin(), errors.end(),
                   [](const ContentError& a, const ContentError& b) { return a.file < b.file; });
  return errors;
}

std::vector<std::filesystem::path> ContentLibrary::DocumentsIn(const std::filesystem::path& folder,
                                                               std::vector<ContentError>& errors) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    errors.push_back({folder.generic_string(), "", "not a folder"});
    return files;
  }
  // Errors end the walk through ec instead of an exception; files found before the error are still
  // returned.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) errors.push_back({folder.generic_string(), "", "cannot list the folder: " + ec.message()});
  // Directory order is unspecified. Sorting fixes the load order, and with it which of two
  // documents claiming one name wins.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<ContentError> ContentLibrary::LoadFolder(const std::filesystem::path& folder) {
  std::vector<ContentError> errors;
  std::vector<std::filesystem::path> files = DocumentsIn(folder, errors);
  std::vector<ContentError> loadErrors = LoadFiles(files);
  errors.insert(errors.end(), loadErrors.begin(), loadErrors.end());
  return errors;
}

SceneObject* ContentLibrary::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

// Names come out in the map's sorted order; Documents() keeps the order of loading.
std::vector<std::string> ContentLibrary::TemplateNames() const {
  std::vector<std::string> names;
  for (auto& [name, root] : templates_) names.push_back(name);
  return names;
}

std::vector<std::string> ContentLibrary::SceneNames() const {
  std::vector<std::string> names;
  for (auto& [name, root] : scenes_) names.push_back(name);
  return names;
}

}  // namespace engine
