// level-tool: makes and shows the stored layout of a level.
//   level-tool generate <level.json> --seed 7 [--content content]
//   level-tool show <level.json> [--content content]
#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/core/log.h"
#include "game/levels/level_tool.h"

// Both subcommands fill one options struct, and the exit code is whatever the chosen level
// function returns.
int main(int argc, char** argv) {
  CLI::App app{"Makes and shows the stored tile layout of a level document."};
  app.require_subcommand(1);
  LevelToolOptions options;
  // Set before parsing, so it stays when --content is absent; folders given on the command line
  // replace it.
  options.contentFolders = {"content"};
  // Binding both subcommands to the same fields cannot clash, since exactly one is accepted per
  // run.
  auto addCommon = [&](CLI::App* command) {
    command->add_option("level", options.level, "The level's JSON document")->required();
    command->add_option("--content", options.contentFolders,
                        "Folders with the level's tile kinds, loaded with it (default: content)");
  };
  CLI::App* generate = app.add_subcommand(
      "generate", "Build the level's map from its areas with a seed and write it back into the document");
  addCommon(generate);
  generate->add_option("--seed", options.seed, "Seed of the layout (the same seed gives the same map)")
      ->required();
  CLI::App* show =
      app.add_subcommand("show", "Print the level's row: a strip of marks, then one line per entry");
  addCommon(show);
  // Returns from main on --help or a parse error, so no level work starts with incomplete options.
  CLI11_PARSE(app, argc, argv);

  engine::Log::SetStderrEnabled(false);
  if (generate->parsed()) return GenerateLevelDocument(options, std::cout, std::cerr);
  // Not generate means show here, because parsing demanded one of the two.
  return ShowLevelDocument(options, std::cout, std::cerr);
}
