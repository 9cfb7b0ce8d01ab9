#pragma once
// Files that authored documents name (sounds, images): a path inside the
// content folder. Documents can come from downloaded bundles, so a name
// that is absolute or climbs out of the folder ("..") is refused.
#include <filesystem>
#include <string>

namespace engine {

// The file's place: inside the current world's content folder (its
// platform's dataPath) when there is one, else relative to the working
// folder. False with `message` for an empty name or one that is not a path
// inside the content folder.
bool ContentFilePath(const std::string& file, std::filesystem::path& path, std::string& message);

}  // namespace engine
