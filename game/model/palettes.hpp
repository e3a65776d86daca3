#pragma once
// The archers' colours as this page shows them. Besides the standard four, two palettes serve
// players who see colour differently: "Red–green" keeps its four colours apart for the common
// red–green kinds (and for everyone else), "Blue–yellow" for the blue–yellow kind. Each slot also
// has a shape (circle, triangle, square, diamond) that the aim ring and the screens can show
// beside its colour, so that no one has to tell archers apart by colour alone.
//
// The choice is a setting of the page, not of the match: the simulation (bursts, names in
// banners and results), the renderer and the screens all read the colours through here.
#include "game/model/constants.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace belvane {

enum class ColourVision { Default, RedGreen, BlueYellow };

// The settings' ids, in the options' order: "default", "redGreen", "blueYellow".
inline constexpr std::array<ColourVision, 3> ColourVisions{
    ColourVision::Default, ColourVision::RedGreen, ColourVision::BlueYellow};

// Blue, orange, yellow and white: apart along the blue–yellow and light–dark axes that
// red–green vision keeps. Sprite filters turn the sheets' steel-blue cloth into each colour.
inline constexpr std::array<PlayerColor, 4> RedGreenColors{{
    {"Blue", "68,153,255", "#4499ff", "hue-rotate(36deg) saturate(2.6)", "#8fc2ff"},
    {"Orange", "229,68,0", "#e54400", "hue-rotate(174deg) saturate(2.6) brightness(0.8)",
     "#ff8a5c"},
    {"Yellow", "247,236,0", "#f7ec00", "hue-rotate(-135deg) saturate(2.6) brightness(1.5)",
     "#fff36e"},
    {"White", "242,244,255", "#f2f4ff", "saturate(0.1) brightness(1.65)", "#ffffff"},
}};

// Blue, yellow, magenta and orange: apart along the red–green axis and in lightness, which
// blue–yellow vision keeps.
inline constexpr std::array<PlayerColor, 4> BlueYellowColors{{
    {"Blue", "61,155,255", "#3d9bff", "hue-rotate(33deg) saturate(2.3) brightness(0.8)", "#8fc4ff"},
    {"Yellow", "237,238,0", "#edee00", "hue-rotate(-117deg) saturate(2.6) brightness(1.65)",
     "#f7f77a"},
    {"Magenta", "220,63,255", "#dc3fff", "hue-rotate(81deg) saturate(1.8)", "#ec9cff"},
    {"Orange", "255,73,2", "#ff4902", "hue-rotate(168deg) saturate(2.6) brightness(0.9)",
     "#ff8f66"},
}};

// The four colours of a palette, indexed by slot.
const std::array<PlayerColor, 4>& playerColors(ColourVision vision);

// A slot's colours in a palette; a slot without an entry uses slot 0's.
const PlayerColor& playerColor(int slot, ColourVision vision);

// The setting's stored id, and the palette an id names (none for anything else).
std::string_view colourVisionId(ColourVision vision);
std::optional<ColourVision> colourVisionFromId(std::string_view id);

// Whether shape marks show by default with a palette: with the two that serve other vision.
bool shapeMarksByDefault(ColourVision vision);

// The mark beside each slot's colour.
enum class SlotShape { Circle, Triangle, Square, Diamond };

// A slot's shape; a slot without one uses slot 0's.
SlotShape slotShape(int slot);
// "circle", "triangle", "square" or "diamond", as the screens draw it.
std::string_view slotShapeId(SlotShape shape);

} // namespace belvane
