#pragma once
// The content check behind the content-check tool: loads every document
// under the given folders together, in a headless world with registries of
// its own, and reports each document that fails.
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "engine/content/content_library.h"

namespace engine {

// A rule over the whole loaded content, for what no single document shows
// (a text one language table lacks, popups no panel shows): it adds one
// error per problem, naming the document and the place in it.
using ContentRule = std::function<void(const ContentLibrary&, std::vector<ContentError>&)>;

// Writes one line per failed document and per problem a rule found to
// `errors` and a summary to `out`; answers 0 when every document loaded and
// no rule found a problem, 1 otherwise. Files that documents name (sound
// files) are found inside the first folder.
int RunContentCheck(const std::vector<std::filesystem::path>& folders, std::ostream& out,
                    std::ostream& errors, const std::vector<ContentRule>& rules = {});

}  // namespace engine
