#pragma once
// Small builders for the game's screens: a scaled overlay canvas, panels,
// labels and buttons placed by anchor, so that each screen reads as a list
// of what it shows.
#include <string>

#include "engine/core/types.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace bouncer {

// The reference size the screens are laid out for (a phone held upright);
// the canvas scales it to the window.
inline constexpr engine::Vector2 kScreenReference{540, 960};

// The screens' two inks: titles and figures, and the softer one of details.
inline constexpr engine::Color kInk{1, 1, 1, 1};
inline constexpr engine::Color kSoftInk{1, 1, 1, 0.8f};

// The game's evening look: ambient light, a sky from blue to peach to dusk,
// and linear fog in the horizon's colour from `fogStart` to `fogEnd`.
void ApplyEveningSky(float fogStart, float fogEnd);

// A screen-space canvas drawn over the scene, scaled with the screen size.
engine::SceneObject& AddScreenCanvas(const std::string& name, int sortingOrder = 0);

// A child element of `parent` whose pivot and anchors sit at `anchor`
// (0..1 of the parent), `position` pixels from it, of `size` pixels.
engine::SceneObject& AddElement(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                                engine::Vector2 position, engine::Vector2 size);

// An empty element that covers its parent (a screen of the canvas).
engine::SceneObject& AddLayer(engine::SceneObject& parent, const std::string& name);

// A panel that covers its parent, tinted `color` (it catches no pointer).
engine::Image& AddBackdrop(engine::SceneObject& parent, const std::string& name, engine::Color color);

// A centred line of rich text.
engine::Text& AddLabel(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                       engine::Vector2 position, engine::Vector2 size, const std::string& content,
                       int fontSize, engine::Color color = engine::Color::White());

// A coloured button with a caption.
engine::Button& AddButton(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                          engine::Vector2 position, engine::Vector2 size, const std::string& caption,
                          engine::Color color);

// Whether the primary pointer is over `element` (shown, with a rect transform).
bool PointerOver(const engine::SceneObject& element);

}  // namespace bouncer
