#pragma once
// The shipped theme: its levels, tile kinds and music (content/levels/meadow)
// and the character (content/characters), authored JSON read through the
// asset manager's content library after the built-in resources, whose
// sounds and music clips they use. A run of one of its levels is an
// AutoplayRun (game/run/player_autoplay.h):
//
//   ScrollTheme* theme = LoadShippedTheme(error);   // once the resources are loaded
//   AutoplayRun run(world, *theme, {.level = 0});
#include <string>
#include <string_view>

class ScrollTheme;

// The theme the game ships with, and its folder under the content folder.
inline constexpr std::string_view kShippedTheme = "Meadow";
inline constexpr std::string_view kShippedThemeFolder = "levels/meadow";
inline constexpr std::string_view kCharacterFolder = "characters";

// The loaded theme of that name, or none.
ScrollTheme* FindTheme(std::string_view name = kShippedTheme);

// Loads the shipped theme and the character from the current world's content
// folder (its platform's data path) once, and answers the theme. A document
// that fails is logged ("Could not load asset document ...") and loads
// nothing; without the theme the answer is none and `error` says why.
ScrollTheme* LoadShippedTheme(std::string& error);
