/*
 * Loads the documents of all folders as one batch into a world and registry made for this call,
 * then runs the rules over the result. Every problem goes into one list in three stretches:
 * unreadable folders, failed documents, rule findings. The counts in the summary are taken from
 * the list's length between those stages.
 */
#include "engine/content/content_check.h"

#include "engine/testing/headless_world.h"

namespace engine {

int RunContentCheck(const std::vector<std::filesystem::path>& folders, std::ostream& out,
                    std::ostream& errors, const std::vector<ContentRule>& rules) {
  HeadlessWorld world;
  // Files that documents name (sound files) are inside the content folder,
  // as in the game (its --content-dir).
  if (!folders.empty()) world->platform().dataPath = folders.front().string();
  AssetRegistry assets;
  ContentLibrary library(world.world(), assets);

  std::vector<ContentError> problems;
  std::vector<std::filesystem::path> files;
  // All folders are listed before anything loads, so documents in different folders may refer to
  // each other.
  for (const auto& folder : folders) {
    std::vector<std::filesystem::path> found = ContentLibrary::DocumentsIn(folder, problems);
    files.insert(files.end(), found.begin(), found.end());
  }
  const size_t unreadable = problems.size();  // folders that could not be listed
  std::vector<ContentError> loadErrors = library.LoadFiles(files);
  problems.insert(problems.end(), loadErrors.begin(), loadErrors.end());
  const size_t failed = problems.size() - unreadable;
  for (const ContentRule& rule : rules) rule(library, problems);
  // With 1 unreadable folder, 3 failed documents and 6 problems in all, this is 6 - 1 - 3 = 2.
  const size_t ruleProblems = problems.size() - unreadable - failed;

  for (const ContentError& e : problems) errors << e.ToString() << "\n";
  out << "content-check: " << files.size() << " documents, " << failed << " failed";
  if (ruleProblems) out << ", " << ruleProblems << " problems between documents";
  if (unreadable) out << ", " << unreadable << " folders unreadable";
  out << " (" << assets.size() << " assets, " << library.TemplateNames().size() << " templates, "
      << library.SceneNames().size() << " scenes loaded)\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace engine
