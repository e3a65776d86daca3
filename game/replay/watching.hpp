#pragma once
// A recording watched in the page: the shell hands its frame times here instead of stepping a
// match, and this plays the recording at the chosen pace (a quarter to four times), paused or
// not, and seeks to any second. The world it plays into is the shell's own, so the match is
// drawn as it was; the shell keeps the page's save out of it.
#include "game/replay/recording_player.hpp"

#include <array>
#include <string>

namespace belvane {

inline constexpr std::array<double, 5> WatchSpeeds{0.25, 0.5, 1, 2, 4};

class Watching {
public:
  Watching(MatchRecording recording, Simulation& sim, SeededRandom& random);

  // `dt` seconds of page time: the steps now due at the pace chosen. At the end it pauses.
  void advance(double dt);
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // The nearest of WatchSpeeds.
  void setSpeed(double speed);
  double speed() const { return speed_; }
  // One step slower or faster along WatchSpeeds.
  void changeSpeed(int by);
  void seekSeconds(double seconds);
  double seconds() const;
  double lengthSeconds() const;
  RecordingPlayer& player() { return player_; }
  // {"at","length","paused","speed","finalKill","result","mode","map"} for the page's bar.
  std::string json() const;

private:
  RecordingPlayer player_;
  double speed_ = 1;
  double owed_ = 0; // s of match time owed to the next step
  bool paused_ = false;
};

} // namespace belvane
