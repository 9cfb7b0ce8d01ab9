// bundle-tool: builds the asset bundles of a content folder into the layout
// of the bundle server (also the layout installed as read-only data):
//   <out-dir>/Android/AssetList.json   the asset list
//   <out-dir>/Android/Android          the manifest bundle
//   <out-dir>/Android/<bundle>         one zip per bundle
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "framework/core/asset_list.h"
#include "tools/asset_bundle_folder.h"

int main(int argc, char** argv) {
  CLI::App app{"Builds asset bundles, their manifest and the asset list for the bundle server."};
  app.require_subcommand(1);

  std::string content;
  std::string out;
  CLI::App* build =
      app.add_subcommand("build", "Build the bundles of a content folder into <out-dir>/Android");
  build->footer(
      "Every folder of <content-folder> becomes one bundle named after it. A bundle folder may\n"
      "hold a bundle.json with {\"dependencies\": [\"other\"]}. Versions continue from an\n"
      "earlier build in <out-dir>: unchanged bundles keep theirs, changed ones go up by one.");
  build->add_option("content-folder", content, "Folder with one sub-folder per bundle")
      ->required()
      ->check(CLI::ExistingDirectory);
  build->add_option("out-dir", out, "Server folder to write (created if needed)")->required();

  CLI11_PARSE(app, argc, argv);

  Quillon::AssetList written;
  std::string error;
  if (!Quillon::BuildAssetBundleFolder(content, out, written, error)) {
    std::fprintf(stderr, "bundle-tool: %s\n", error.c_str());
    return 1;
  }
  std::printf("manifest version %u, %zu bundles\n", written.manifestVersion, written.list.size());
  for (const auto& entry : written.list) std::printf("  %s  version %u\n", entry.path.c_str(), entry.version);
  return 0;
}
