// Seeded, stateless noise for textures and scatter: the same arguments always give the same value,
// so every picture is repeatable without any random generator state.
#pragma once

#include <cstdint>

namespace belvane::artgen {

// Uniform in [0, 1) for an integer lattice point.
float hash2(int x, int y, std::uint32_t seed);
// Smooth value noise in [0, 1).
float valueNoise(float x, float y, std::uint32_t seed);
// Fractal sum of `octaves` value-noise layers, in [0, 1).
float fbm(float x, float y, int octaves, std::uint32_t seed);

} // namespace belvane::artgen
