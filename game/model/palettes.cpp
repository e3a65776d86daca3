/*
 * Maps a colour-vision setting to its palette, stored id and shape-mark default, and a slot number
 * to its colour and shape. The switches leave the default case to the return after them, so a
 * value outside the enum gets the standard answer too. Reading an id runs the id writer over the
 * listed visions, which keeps the two directions in agreement.
 */
#include "game/model/palettes.hpp"

namespace belvane {

const std::array<PlayerColor, 4>& playerColors(ColourVision vision) {
  switch (vision) {
  case ColourVision::RedGreen:
    return RedGreenColors;
  case ColourVision::BlueYellow:
    return BlueYellowColors;
  case ColourVision::Default:
    break;
  }
  return PlayerColors;
}

const PlayerColor& playerColor(int slot, ColourVision vision) {
  const std::array<PlayerColor, 4>& colors = playerColors(vision);
  // The bounds check comes before the cast, since a negative slot would turn into a huge index.
  if (slot < 0 || slot >= static_cast<int>(colors.size())) return colors[0];
  return colors[static_cast<std::size_t>(slot)];
}

std::string_view colourVisionId(ColourVision vision) {
  switch (vision) {
  case ColourVision::RedGreen:
    return "redGreen";
  case ColourVision::BlueYellow:
    return "blueYellow";
  case ColourVision::Default:
    break;
  }
  return "default";
}

std::optional<ColourVision> colourVisionFromId(std::string_view id) {
  for (ColourVision vision : ColourVisions) {
    if (colourVisionId(vision) == id) return vision;
  }
  return std::nullopt;
}

bool shapeMarksByDefault(ColourVision vision) {
  return vision != ColourVision::Default;
}

SlotShape slotShape(int slot) {
  switch (slot) {
  case 1:
    return SlotShape::Triangle;
  case 2:
    return SlotShape::Square;
  case 3:
    return SlotShape::Diamond;
  default:
    return SlotShape::Circle;
  }
}

std::string_view slotShapeId(SlotShape shape) {
  switch (shape) {
  case SlotShape::Triangle:
    return "triangle";
  case SlotShape::Square:
    return "square";
  case SlotShape::Diamond:
    return "diamond";
  case SlotShape::Circle:
    break;
  }
  return "circle";
}

} // namespace belvane
