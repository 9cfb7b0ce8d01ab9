#pragma once
// The content check behind the content-check tool: loads every document
// under the given folders together, in a headless world with registries of
// its own, and reports each document that fails.
#include <filesystem>
#include <ostream>
#include <vector>

namespace engine {

// Writes one line per failed document to `errors` and a summary to `out`;
// answers 0 when every document loaded, 1 otherwise. Files that documents
// name (sound files) are found inside the first folder.
int RunContentCheck(const std::vector<std::filesystem::path>& folders, std::ostream& out,
                    std::ostream& errors);

}  // namespace engine
