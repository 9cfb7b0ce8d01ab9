/*
 * Turns the manifest's JSON into a checked, indexed list of bundles and back. ReadBundleManifest
 * takes the text out of an archive, ParseBundleManifest turns each item into an entry, and Make
 * tests the rules that need the whole list while it builds the map from name to index. The
 * strict_json helpers throw FieldError, which ends at ParseBundleManifest; its callers see false
 * and an error text.
 */
#include "engine/assets/bundle_manifest.h"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/assets/strict_json.h"

namespace engine {
namespace {

using nlohmann::json;
namespace sj = strict_json;

constexpr std::string_view kDoc = kBundleManifestEntry;

// GetDirectDependencies returns a reference, so an unknown name needs an empty list that outlives
// the call.
const std::vector<std::string> kNoDependencies;

}  // namespace

bool BundleManifest::Make(std::vector<BundleManifestEntry> entries, BundleManifest& out, std::string& error) {
  if (entries.size() > kBundleManifestMaxBundles) {
    error = std::string(kDoc) + ": more than " + std::to_string(kBundleManifestMaxBundles) + " bundles";
    return false;
  }
  // Work goes into a local manifest that is moved out at the end, so out keeps its old value on
  // failure.
  BundleManifest made;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string why;
    if (!IsSafeBundleName(entries[i].name, &why)) {
      error = std::string(kDoc) + ": bundle \"" + entries[i].name + "\" is not a safe name: " + why;
      return false;
    }
    if (!made.byName_.emplace(entries[i].name, i).second) {
      error = std::string(kDoc) + ": bundle \"" + entries[i].name + "\" is listed twice";
      return false;
    }
  }
  // A second pass, because a bundle may depend on one listed after it: all names must be in the
  // map before dependencies are looked up.
  for (const auto& entry : entries) {
    if (entry.dependencies.size() > kBundleManifestMaxDependencies) {
      error = std::string(kDoc) + ": bundle \"" + entry.name + "\" has more than " +
              std::to_string(kBundleManifestMaxDependencies) + " dependencies";
      return false;
    }
    std::unordered_set<std::string_view> seen;
    for (const auto& dependency : entry.dependencies) {
      auto fail = [&](const char* problem) {
        error = std::string(kDoc) + ": bundle \"" + entry.name + "\" " + problem + " \"" + dependency + "\"";
        return false;
      };
      // Tested first, since the bundle's own name is in the map and would pass the next test.
      if (dependency == entry.name) return fail("depends on itself:");
      if (!made.byName_.count(dependency)) return fail("depends on the unlisted bundle");
      if (!seen.insert(dependency).second) return fail("lists twice the dependency");
    }
  }
  // byName_ holds indexes, not pointers, so they still fit after the entries move.
  made.entries_ = std::move(entries);
  out = std::move(made);
  return true;
}

// The pointer leads into entries_ and lasts until the manifest is reassigned or destroyed.
const BundleManifestEntry* BundleManifest::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : &entries_[it->second];
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& entry : entries_) names.push_back(entry.name);
  return names;
}

const std::vector<std::string>& BundleManifest::GetDirectDependencies(std::string_view name) const {
  const BundleManifestEntry* entry = Find(name);
  return entry ? entry->dependencies : kNoDependencies;
}

BundleExpectation BundleManifest::ExpectationFor(std::string_view name, uint32_t version) const {
  const BundleManifestEntry* entry = Find(name);
  // If the manifest lists version 3 and 4 is asked for, its size and CRC say nothing about that
  // file; the empty expectation makes Commit skip both comparisons but still verify the archive.
  if (!entry || entry->version != version) return {};
  return {entry->size, entry->crc};
}

bool ParseBundleManifest(std::string_view text, BundleManifest& out, std::string& error) {
  try {
    json document = sj::ParseObject(kDoc, text, kBundleManifestMaxBytes);
    // bundles refers into document, which must therefore live until the loop ends.
    const json& bundles = sj::Array(kDoc, sj::Member(kDoc, document, "bundles", "bundles"), "bundles",
                                    kBundleManifestMaxBundles);
    std::vector<BundleManifestEntry> entries;
    entries.reserve(bundles.size());
    for (size_t i = 0; i < bundles.size(); ++i) {
      std::string where = "bundles[" + std::to_string(i) + "]";
      const json& item = bundles[i];
      // Without this test a plain number here would be reported as a missing "name".
      if (!item.is_object()) sj::Fail(kDoc, where, "must be an object");
      // The explicit return type matters: by default the lambda would return a copy, and
      // dependencies below would refer to a destroyed value.
      auto field = [&](const char* key) -> const json& {
        return sj::Member(kDoc, item, key, where + "." + key);
      };
      BundleManifestEntry entry;
      entry.name = sj::BundleName(kDoc, field("name"), where + ".name");
      entry.version = sj::Uint32(kDoc, field("version"), where + ".version");
      entry.size = sj::Uint64(kDoc, field("size"), where + ".size");
      entry.crc = sj::Uint32(kDoc, field("crc"), where + ".crc");
      const json& dependencies =
          sj::Array(kDoc, field("dependencies"), where + ".dependencies", kBundleManifestMaxDependencies);
      for (size_t d = 0; d < dependencies.size(); ++d)
        entry.dependencies.push_back(
            sj::BundleName(kDoc, dependencies[d], where + ".dependencies[" + std::to_string(d) + "]"));
      entries.push_back(std::move(entry));
    }
    return BundleManifest::Make(std::move(entries), out, error);
  } catch (const sj::FieldError& e) {
    error = e.text;
  }
  return false;
}

std::string BundleManifestToJson(const BundleManifest& manifest) {
  // ordered_json keeps the members in the order set here, while plain json would sort them by
  // name.
  nlohmann::ordered_json bundles = nlohmann::ordered_json::array();
  for (const auto& entry : manifest.Entries()) {
    nlohmann::ordered_json item;
    item["name"] = entry.name;
    item["version"] = entry.version;
    item["size"] = entry.size;
    item["crc"] = entry.crc;
    item["dependencies"] = entry.dependencies;
    bundles.push_back(std::move(item));
  }
  nlohmann::ordered_json document;
  document["bundles"] = std::move(bundles);
  return document.dump(2);
}

bool ReadBundleManifest(const BundleArchive& archive, BundleManifest& out, std::string& error) {
  const BundleEntryInfo* info = archive.Find(kBundleManifestEntry);
  if (!info) {
    error = "The manifest bundle has no \"" + std::string(kBundleManifestEntry) + "\"";
    return false;
  }
  // Checked from the archive's listing before Read is called; ParseObject applies the same limit
  // to the text itself.
  if (info->size > kBundleManifestMaxBytes) {
    error = std::string(kDoc) + ": larger than " + std::to_string(kBundleManifestMaxBytes) + " bytes";
    return false;
  }
  std::string text;
  if (!archive.Read(kBundleManifestEntry, text, error)) return false;
  return ParseBundleManifest(text, out, error);
}

}  // namespace engine
