// content-check: loads every authored document (assets, templates, scenes)
// under the given folders and exits non-zero, with one message per document,
// when any of them fails to load.
#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/content/content_check.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Checks that every JSON document under the folders loads: assets, templates and scenes.\n"
      "Prints one line per failed document (file: path in the document: message) and exits 1 if any fails."};
  std::vector<std::filesystem::path> folders{"content"};
  app.add_option("folders", folders, "Folders to check, loaded together (default: content)");
  CLI11_PARSE(app, argc, argv);

  // Engine log lines would repeat what the report says.
  engine::Log::SetStderrEnabled(false);
  return engine::RunContentCheck(folders, std::cout, std::cerr);
}
