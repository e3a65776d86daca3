// The kill call: a short shouted syllable with a thump, synthesised (a falling-pitch glottal buzz
// through vowel formants, a breathy onset, soft-clipped), then normalised just under full scale.
// Delivered as a 16-bit PCM mono WAVE file at 22050 Hz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace belvane::artgen {

inline constexpr int KillRate = 22050;
inline constexpr int KillSamples = 15657; // 0.71 s

std::vector<std::int16_t> synthKillCall();
// RIFF/WAVE bytes of mono 16-bit samples at `rate`.
std::string encodeWav(const std::vector<std::int16_t>& samples, int rate);

} // namespace belvane::artgen
