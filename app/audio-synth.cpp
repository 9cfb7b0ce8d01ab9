// audio-synth: renders the game's music and sounds from their JSON scores
// (see tools/audio_synth.h) into 16-bit WAV files. The build runs it on
// tools/audio_scores, writing content/audio/generated.
#include <iostream>

#include <CLI/CLI.hpp>

#include "tools/audio_synth.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Renders every *.json score of a folder into WAV files (loops of an exact number of samples)."};
  std::filesystem::path scores = "tools/audio_scores";
  std::filesystem::path out = "content/audio/generated";
  app.add_option("--scores", scores, "Folder of the scores (default: tools/audio_scores)");
  app.add_option("--out", out, "Folder the WAV files go to (default: content/audio/generated)");
  CLI11_PARSE(app, argc, argv);
  std::string error;
  if (!tools::RenderScores(scores, out, error)) {
    std::cerr << "audio-synth: " << error << "\n";
    return 1;
  }
  return 0;
}
