// The seven arena backdrops (crypt, ember, moss, crystal, storm, night and the menu's title), in
// the game's pixel-art style: 597 × 336 paintings shown three times enlarged at 1792 × 1008. The
// game draws platforms, archers and a veil over them, so the middle stays calm and dark and the
// detail and light live at the edges.
#pragma once

#include "tools/artgen/image.hpp"
#include "tools/artgen/paint.hpp"

#include <string>
#include <vector>

namespace belvane::artgen {

inline constexpr int SceneW = 597;
inline constexpr int SceneH = 336;
inline constexpr int BackgroundW = 1792;
inline constexpr int BackgroundH = 1008;

struct Background {
  std::string name;
  Image image; // BackgroundW × BackgroundH
};

std::vector<Background> drawBackgrounds();
// The title painting at low resolution, reused by the social images and guide pictures.
Paint paintTitleScene(int w, int h);

} // namespace belvane::artgen
