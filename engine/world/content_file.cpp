/*
 * Turns a file name from a document into a path by looking at its text alone: the disk is never
 * consulted, so a missing file still succeeds.
 */
#include "engine/world/content_file.h"

#include <algorithm>

#include "engine/world/world.h"

namespace engine {

bool ContentFilePath(const std::string& file, std::filesystem::path& path, std::string& message) {
  if (file.empty()) {
    message = "no file is named";
    return false;
  }
  const std::filesystem::path relative(file);
  // Whole parts are compared: "a..b.png" passes, "a/../b.png" is refused although it would stay
  // inside.
  const bool escapes =
      std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
  if (relative.is_absolute() || relative.has_root_name() || escapes) {
    message = "'" + file + "' is not a path inside the content folder";
    return false;
  }
  // Set only after the checks, so a refusal leaves the caller's `path` untouched.
  path = relative;
  if (World* world = World::TryCurrent(); world && !world->platform().dataPath.empty())
    path = std::filesystem::path(world->platform().dataPath) / relative;
  return true;
}

}  // namespace engine
