#include "tools/artgen/kill_sample.hpp"

#include "tools/artgen/noise.hpp"

#include <algorithm>
#include <cmath>

namespace belvane::artgen {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Peak of the stored sample, as a share of full scale. The page's kill-call chain (low shelf and
// peaking boosts) raises the peak by about 1.4, so the sample leaves that headroom.
constexpr double Peak = 0.6;

// Two-pole resonator (constant peak gain band-pass) whose centre may move per sample.
struct Resonator {
  double y1 = 0, y2 = 0;
  double step(double x, double freq, double bandwidth) {
    double r = std::exp(-Pi * bandwidth / KillRate);
    double c = 2.0 * r * std::cos(2.0 * Pi * freq / KillRate);
    double y = (1.0 - r) * x + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

double noiseAt(int i) {
  return static_cast<double>(hash2(i, 0, 977u)) * 2.0 - 1.0;
}

} // namespace

std::vector<std::int16_t> synthKillCall() {
  std::vector<double> v(KillSamples);
  Resonator f1, f2, f3, hiss;
  double phase = 0, thumpPhase = 0, prevNoise = 0;
  for (int i = 0; i < KillSamples; ++i) {
    double t = static_cast<double>(i) / KillRate;
    // Voice: rises into the shout, falls in pitch, trails off.
    double pitch = 120.0 + 95.0 * std::exp(-t * 5.0) + 6.0 * std::sin(t * 2.0 * Pi * 7.0);
    phase += pitch / KillRate;
    phase -= std::floor(phase);
    double glottal = phase < 0.6 ? std::sin(Pi * phase / 0.6) : -0.25; // open-close pulse
    glottal += 0.08 * noiseAt(i);
    double voiceEnv = std::min(1.0, t / 0.025) * (t < 0.2 ? 1.0 : std::exp(-(t - 0.2) * 6.5));
    double open = std::min(1.0, t / 0.06); // jaw opening "h-AH"
    double vowel = 1.4 * f1.step(glottal, 450.0 + 350.0 * open - 120.0 * t, 90.0) +
                   0.9 * f2.step(glottal, 1050.0 + 200.0 * open - 250.0 * t, 120.0) +
                   0.45 * f3.step(glottal, 2550.0, 170.0);
    vowel *= voiceEnv;
    // Breathy, hard onset.
    double n = noiseAt(i + 50000);
    double hp = n - prevNoise;
    prevNoise = n;
    double breath = hiss.step(hp, 2300.0, 900.0) * 3.0 * std::exp(-t * 28.0);
    // Thump: a falling sine under the onset.
    thumpPhase += (48.0 + 90.0 * std::exp(-t * 18.0)) / KillRate;
    double thump = std::sin(2.0 * Pi * thumpPhase) * std::exp(-t * 11.0) * 0.9;
    double s = std::tanh(2.6 * (vowel * 3.0 + breath)) * 0.8 + thump;
    double fadeOut = std::min(1.0, (0.71 - t) / 0.03);
    v[static_cast<std::size_t>(i)] = s * std::max(0.0, fadeOut);
  }
  double peak = 1e-9;
  for (double s : v) peak = std::max(peak, std::fabs(s));
  std::vector<std::int16_t> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(v[i] / peak * Peak * 32767.0));
  return out;
}

std::string encodeWav(const std::vector<std::int16_t>& samples, int rate) {
  std::string b;
  auto u32 = [&b](std::uint32_t x) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((x >> (8 * i)) & 0xff));
  };
  auto u16 = [&b](std::uint32_t x) {
    b.push_back(static_cast<char>(x & 0xff));
    b.push_back(static_cast<char>((x >> 8) & 0xff));
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  const auto r = static_cast<std::uint32_t>(rate);
  b += "RIFF";
  u32(36 + dataBytes);
  b += "WAVEfmt ";
  u32(16);
  u16(1); // PCM
  u16(1); // mono
  u32(r);
  u32(r * 2); // bytes per second
  u16(2);     // block align
  u16(16);    // bits per sample
  b += "data";
  u32(dataBytes);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  return b;
}

} // namespace belvane::artgen
