/*
 * Converts the list of asset bundles between memory, JSON text and files, and looks up or updates
 * entries by path. Reading goes through ParseAssetList, which checks every field and reports the
 * first problem by its place in the document; writing goes through AssetListToJson. Paths act as
 * keys: parsing refuses duplicates and SetVersion adds an entry only when none matches. Variants
 * of new entries are derived from the file name.
 */
#include "framework/core/asset_list.h"

#include <system_error>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/assets/file_io.h"
#include "engine/assets/strict_json.h"

namespace Quillon {
namespace {

namespace sj = engine::strict_json;
constexpr std::string_view kDoc = kAssetListFileName;

}  // namespace

// Linear search; the pointer goes into the list's own storage, so adding entries, as SetVersion
// can, may invalidate it.
const AssetBundleInformation* AssetList::Find(std::string_view path) const {
  for (const auto& entry : list)
    if (entry.path == path) return &entry;
  return nullptr;
}

void AssetList::SetVersion(std::string_view path, uint32_t version) {
  for (auto& entry : list) {
    if (entry.path == path) {
      entry.version = version;
      return;
    }
  }
  AssetBundleInformation entry = DefaultBundleInformation(path);
  entry.version = version;
  list.push_back(std::move(entry));
}

std::string_view BundleFileName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Keeps the dot: "ui/menu.hd" gives ".hd". Only the file name is searched, so "v1.2/menu" gives an
// empty variant, and so does a name whose only dot comes first, such as ".hd".
std::string BundleVariant(std::string_view path) {
  std::string_view file = BundleFileName(path);
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(file.substr(dot));
}

AssetBundleInformation DefaultBundleInformation(std::string_view path) {
  return {std::string(path), BundleVariant(path), 0};
}

// Builds the whole list in a local and moves it to the output at the end, so a rejected document
// leaves the caller's list as it was and only sets the error.
bool ParseAssetList(std::string_view text, AssetList& out, std::string& error) {
  try {
    nlohmann::json document = sj::ParseObject(kDoc, text, kAssetListMaxBytes);
    AssetList result;
    result.manifestVersion =
        sj::Uint32(kDoc, sj::Member(kDoc, document, "manifestVersion", "manifestVersion"), "manifestVersion");
    const nlohmann::json& entries =
        sj::Array(kDoc, sj::Member(kDoc, document, "list", "list"), "list", kAssetListMaxEntries);
    result.list.reserve(entries.size());
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
      // Names the entry in error texts: a bad version in the third entry is reported at
      // "list[2].version".
      std::string where = "list[" + std::to_string(i) + "]";
      const nlohmann::json& entry = entries[i];
      if (!entry.is_object()) sj::Fail(kDoc, where, "must be an object");
      auto field = [&](const char* key) -> const nlohmann::json& {
        return sj::Member(kDoc, entry, key, where + "." + key);
      };
      AssetBundleInformation info;
      info.path = sj::BundleName(kDoc, field("path"), where + ".path");
      // Find and SetVersion stop at the first match, so a second entry with the same path could
      // never be reached through them.
      if (!seen.insert(info.path).second) sj::Fail(kDoc, where + ".path", "repeats \"" + info.path + "\"");
      info.variant = sj::String(kDoc, field("variant"), where + ".variant");
      info.version = sj::Uint32(kDoc, field("version"), where + ".version");
      result.list.push_back(std::move(info));
    }
    out = std::move(result);
    return true;
  } catch (const sj::FieldError& e) {
    error = e.text;
  }
  return false;
}

std::string AssetListToJson(const AssetList& list) {
  // The ordered type writes keys in the order they are added here; the plain json type would sort
  // them by name.
  nlohmann::ordered_json document;
  document["manifestVersion"] = list.manifestVersion;
  document["list"] = nlohmann::ordered_json::array();
  for (const auto& entry : list.list) {
    nlohmann::ordered_json item;
    item["path"] = entry.path;
    item["variant"] = entry.variant;
    item["version"] = entry.version;
    document["list"].push_back(std::move(item));
  }
  return document.dump(2);
}

bool ReadAssetListFile(const std::filesystem::path& path, AssetList& out, std::string& error) {
  std::string text;
  // Parsing runs only if the read succeeded, so the error text comes from the step that failed.
  return engine::ReadWholeFile(path, kAssetListMaxBytes, text, error) && ParseAssetList(text, out, error);
}

bool WriteAssetListFile(const std::filesystem::path& path, const AssetList& list, std::string& error) {
  return engine::WriteFileAtomically(path, AssetListToJson(list), error);
}

AssetList AssetListFromManifest(const engine::BundleManifest& manifest, uint32_t manifestVersion) {
  AssetList list;
  list.manifestVersion = manifestVersion;
  // The variant is worked out from the bundle's name, by the same rule that SetVersion uses for a
  // new entry.
  for (const auto& entry : manifest.Entries())
    list.list.push_back({entry.name, BundleVariant(entry.name), entry.version});
  return list;
}

}  // namespace Quillon
