#pragma once
// Sine, cosine and the length of a vector with the same bits in every build. The maths
// libraries of the native build and of the WebAssembly build round the last bit of sin, cos
// and hypot differently now and then, and one such bit in a bat's flight or a gust of wind
// sends a seeded match down another path. These are written with +, -, *, / and the square
// root alone, which both targets round exactly as IEEE 754 says, so the simulation calls them
// instead and a seed replays the same match natively and in the page.

namespace belvane::portable {

// Within about one unit in the last place of the true value for |x| up to about 1e6 (the
// simulation's arguments are seconds of play times small factors).
double sin(double x);
double cos(double x);
// sqrt(x * x + y * y): no guard against overflow, which game magnitudes never reach.
double hypot(double x, double y);

} // namespace belvane::portable
