#pragma once
// A fingerprint of a world: the bits of every body's and arrow's position and speed, and the
// score. Two runs that played the same match bit for bit agree on it, so the headless runner,
// the recordings and the two builds of the core compare matches by it.
#include <cstdint>
#include <string>

namespace belvane {

class Simulation;

std::uint64_t worldHash(const Simulation& sim);

// The hash as 16 lower-case hex digits, as summaries and recordings print it.
std::string hashText(std::uint64_t hash);

} // namespace belvane
