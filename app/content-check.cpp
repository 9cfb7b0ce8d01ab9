// content-check: loads every authored document (assets, templates, scenes)
// under the given folders, runs the checks over the whole content, and exits
// non-zero, with one message per document or problem, when anything fails.
#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/content/content_check.h"
#include "engine/core/log.h"
#include "framework/ui/content_rules.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Checks that every JSON document under the folders loads: assets, templates and scenes.\n"
      "Then checks what no single document shows: language tables that do not hold the same texts (and\n"
      "an English one), fixed texts naming a text a table lacks, popups whose type no popup panel has.\n"
      "Prints one line per failed document or problem (file: path in the document: message) and exits 1\n"
      "if there is any."};
  std::vector<std::filesystem::path> folders{"content"};
  app.add_option("folders", folders, "Folders to check, loaded together (default: content)");
  CLI11_PARSE(app, argc, argv);

  // Engine log lines would repeat what the report says.
  engine::Log::SetStderrEnabled(false);
  return engine::RunContentCheck(folders, std::cout, std::cerr, Quillon::UI::InterfaceContentRules());
}
