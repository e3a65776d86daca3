#pragma once
// The GameShell runs the game in the page: it owns the one Simulation, the InputHub, the
// LevelEditor, the live SaveData and the display list, offers the operations the screens call
// for every decision, and runs the fixed-step loop. The page's driver calls `frame` once per
// animation frame and then replays the display list, plays the drained sound events, ticks the
// music once per step and hands the HUD record to the screens when `frame` says one is due.
// Everything that needs a browser (canvas, audio, image loading, timers, the peer mesh) stays in
// the page.
//
// Online the shell owns at most one NetSession and calls the steps of game/net/ around the
// Simulation's step; the session's messages leave through a queue that the page drains after
// each frame (`takeNetOut`) and the mesh's reports arrive as one batch before it (`netIn`).
#include "game/editor/level_editor.hpp"
#include "game/input/input_hub.hpp"
#include "game/input/rebind.hpp"
#include "game/model/random_source.hpp"
#include "game/model/save_data.hpp"
#include "game/model/storage.hpp"
#include "game/net/net_session.hpp"
#include "game/net/queue_transport.hpp"
#include "game/render/designer_renderer.hpp"
#include "game/render/display_list.hpp"
#include "game/replay/match_recorder.hpp"
#include "game/replay/watching.hpp"
#include "game/shell/final_kill_replay.hpp"
#include "game/shell/guest_feel.hpp"
#include "game/shell/letterbox.hpp"
#include "game/sim/match_modes.hpp"
#include "game/sim/seeded_random.hpp"
#include "game/sim/simulation.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace belvane {

inline constexpr double StepSeconds = 1.0 / 60; // one fixed step
inline constexpr double MaxFrameSeconds = 0.1;  // a longer frame slows the game down instead
// The accumulator starts (and restarts) half a step in: frames that come one step apart then
// leave it half a step from the threshold, so neither the rounding of the page's timestamps nor
// their jitter decides whether a frame runs a step, and a 60 Hz display runs exactly one step
// per frame. Only the phase moves; over time the steps still match the elapsed time.
inline constexpr double AccumulatorStart = StepSeconds / 2;
inline constexpr double HudPushSeconds = 0.08;   // HUD push interval in play and menus
inline constexpr double EditorHudSeconds = 0.12; // HUD push interval in the designer
inline constexpr double SplashPushUntil = 0.88;  // push every frame while the splash timer is above

// What one animation frame did, for the page's driver.
struct FrameReport {
  int steps = 0;        // fixed steps run (the music sequencer ticks once per step)
  bool hudDue = false;  // push the HUD record now
  bool resumed = false; // a pause press resumed the match
};

class GameShell {
public:
  // `random` drives the screen shake and the Shuffle map; `simRandom` seeds the simulation's
  // chances, one seed per match, so that a match can be recorded and played again.
  GameShell(Storage& storage, RandomSource random, RandomSource simRandom);

  // ---- life -----------------------------------------------------------------------------------
  // The loop starts at `nowMs` (the page's animation-frame clock); commands count from here on.
  void init(double nowMs);
  void destroy();
  bool running() const { return running_; }
  // The canvas's CSS size and device ratio changed; returns the backing size through view().
  void resize(double cssWidth, double cssHeight, double deviceRatio);
  // The arena's canvas pixels per unit at most from the next resize on (0: the device's full
  // resolution); for measuring what the cap saves.
  void setMaxArenaScale(double scale) { maxArenaScale_ = scale; }
  // The page became hidden: save, and pause an offline match (online matches go on).
  void onHidden();

  // ---- match and screen operations -------------------------------------------------------------
  void play(Mode mode, bool resume = false, std::optional<std::string> mapId = std::nullopt);
  void retry();
  void respawnHere();
  void pause();
  void resume();
  void toMenu();
  // The dialogs that need no shell work: "how", "options", "lobby" and "menu".
  void setScreen(Screen screen);
  void applyMap(Mode mode, std::optional<std::string> mapId);

  // ---- the designer
  // ------------------------------------------------------------------------------ The menu's
  // "Level designer": the frame loop ticks the editor and draws its view.
  void openEditor();
  // Back to the menu; the designer's arena is no longer played.
  void leaveEditor();
  // Plays the designer's arena ("duel-local" or "ascent"); leaving the match returns here.
  void playCustom(Mode mode);
  // The designer panel's save step (see designer_library.hpp); `nowMs` is the wall clock.
  std::string saveDesign(std::string_view nameField, double nowMs);
  // A text field of the page has the keyboard: the editor's shortcuts stay quiet.
  void setTextFocus(bool focused) { textFocus_ = focused; }
  // The pointer as the page reports it: to the input devices and, while the designer is open,
  // to the editor's trail of events, which it replays in order at its next tick.
  void pointerMove(double x, double y);
  void pointerDown(double x, double y, int button);
  void pointerUp(int button, int buttons);
  // A key went down or up (by physical code): to the input devices and, in the designer, to the
  // editor, which reads its shortcuts from every state the keys went through.
  void keyDown(std::string_view code);
  void keyUp(std::string_view code);
  LevelEditor& editor() { return editor_; }
  const LevelEditor& editor() const { return editor_; }
  Storage& storage() { return storage_; }

  // ---- online ---------------------------------------------------------------------------------
  // Open a room under a new code, on the given arena (else the current map) and kill goal.
  void hostOnline(std::optional<std::string> mapId = std::nullopt,
                  std::optional<int> killGoal = std::nullopt);
  // Join the room of the first five digits of the typed text; nothing with fewer.
  void joinOnline(std::string_view text);
  // The lobby's start action (host).
  void startOnline();
  void bindNet(NetMode role, std::string code);
  // The session lost the others: a match in play ends as "left"; the lobby shows the failure.
  void onNetLost();
  void closeNet();
  // The session's outgoing queue for the page's mesh, drained ("" when empty).
  std::string takeNetOut() { return netLink_.drain(); }
  // One batch of the mesh's reports from the page (see queue_transport.hpp).
  void netIn(std::string_view batch);
  NetSession* net() { return net_.get(); }
  // Times a guest's own archer was moved to the host's position, since the last `play`.
  int snapBacks() const { return snapBacks_; }
  double largestCorrection() const { return largestCorrection_; }
  // Snapshots merged into a guest's world since the last `play`.
  int snapsApplied() const { return snapsApplied_; }

  // ---- settings ---------------------------------------------------------------------------------
  void setKillGoal(int n);
  void setAiCount(int n);
  void setDifficulty(int n);
  // "music", "sfx", "shake", "rumble", "killReplay" or "shapeMarks"; other keys are ignored.
  void setSetting(std::string_view key, bool value);
  // The archers' palette by its id ("default", "redGreen", "blueYellow"; others are ignored).
  // Shape marks take the palette's default: on with the two that serve other vision.
  void setColourVision(std::string_view id);
  void setRule(std::string_view id, bool on);
  void setRulesAll(bool on);
  // The controls screen (shell_controls.cpp): each change goes to the input devices and is saved.
  BindOutcome bindKey(int player, int action, int cell, std::string_view code);
  BindOutcome bindPadButton(int action, int cell, int button);
  void clearKey(int player, int action, int cell);
  void clearPadButton(int action, int cell);
  void resetControls();
  void setStickAims(bool on);
  void persist();
  // The menu offers "Continue" while a climb is stored: past the first floor or with points.
  bool canContinue() const { return save_.ascentFloor > 1 || save_.ascentScore > 0; }

  // ---- the loop -------------------------------------------------------------------------------
  // One animation frame at page time `stampMs`: the steps owed, then the draw (skipped when
  // `drawn` is false: a hidden page keeps an online match running without showing it).
  FrameReport frame(double stampMs, bool reducedMotion, double pageSeconds, bool drawn = true);
  const DisplayList& displayList() const { return list_; }
  std::string hudJson() const;
  HudState hud() const;

  // ---- automation (driving and inspecting from a script)
  // -----------------------------------------
  double getYaw();
  double getSpeed();
  double getX();
  double getY();
  int getHp();
  void wound();
  void die();
  void frag();
  void setPos(double x, double y);
  std::string dumpJson();

  // ---- the deciding kill, shown again before the results (final_kill_replay.hpp) -------------
  bool replaying() const { return replay_.active(); }
  // A confirm, back, click or touch: straight to the results.
  void skipReplay() { replay_.skip(sim_); }
  const KillRing& killRing() const { return killRing_; }
  const FinalKillReplay& replay() const { return replay_; }

  // ---- recordings (game/replay) ---------------------------------------------------------------
  // The page's matches are recorded from their start (a guest's is not: it keeps the host's).
  const MatchRecorder& recorder() const { return recorder_; }
  // The page's latest finished match as recording text ("" before any).
  std::string lastRecording() const;
  // Watches a recording (text form) in this page's world: "" when it plays, else why it was
  // refused (and nothing changed). Not during an online match.
  std::string watch(std::string_view text);
  // "pause", "play", "toggle", "speed" (to `value`), "slower", "faster", "seek" (to `value`
  // seconds), "back" and "forward" (by `value` seconds); ignored when nothing is watched.
  void watchCommand(std::string_view command, double value);
  // Leaves the recording for the menu; the page's save never took anything from it.
  void stopWatching();
  bool watching() const { return watching_.has_value(); }
  // The playback's state for the page's bar ("" when nothing is watched).
  std::string watchJson() const { return watching_ ? watching_->json() : std::string(); }

  // ---- parts ----------------------------------------------------------------------------------
  Simulation& sim() { return sim_; }
  InputHub& input() { return input_; }
  const InputHub& input() const { return input_; }
  const SaveData& save() const { return save_; }
  const ViewTransform& view() const { return view_; }
  const std::string& playMapId() const { return playMapId_; }
  int startFloor() const { return startFloor_; }
  bool fromEditor() const { return fromEditor_; }
  // The accumulator, in seconds: the simulation time owed to the next frame plus the half step
  // it starts with; always below one step after a frame (for tests of the loop arithmetic).
  double owed() const { return acc_; }

private:
  Actor* localArcher();
  // After an automation kill: a match it ended reaches an online host's guests.
  void endedBetweenSteps(Screen before);
  void stepOnce(bool reducedMotion);
  void draw(double pageSeconds);
  void mouseAim();
  // The online branch of `play`, started by the session's callbacks (`fromNet`) or the screens.
  void startOnlineMatch(bool fromNet);
  void setUpOnlineMatch(Mode mode);

  Storage& storage_;
  RandomSource random_;
  RandomSource seedSource_;  // one seed per match
  SeededRandom matchRandom_; // the simulation's chances, reseeded at every match
  SaveData save_;
  Simulation sim_;
  InputHub input_;
  LevelEditor editor_;
  EditorPainter painter_{editor_};
  bool textFocus_ = false;
  DisplayList list_;
  ViewTransform view_;
  double maxArenaScale_ = MaxArenaScale;
  double acc_ = AccumulatorStart;
  double last_ = 0;
  bool firstFrame_ = true;
  bool running_ = false;
  double hudT_ = 0;
  bool recordedResult_ = false;
  double qaDist_ = 0;
  bool fromEditor_ = false;
  bool fromEditorPlay_ = false;
  std::string playMapId_;
  int startFloor_ = 1;
  bool reducedMotion_ = false;
  QueueTransport netLink_;
  std::unique_ptr<NetSession> net_;
  bool fromNetPlay_ = false;
  double nowMs_ = 0; // page time of the latest frame, the session's clock
  int snapBacks_ = 0;
  double largestCorrection_ = 0; // units, the largest correction of the own archer eased in
  int snapsApplied_ = 0;
  // Records while a match is in play; the replay starts once per match's results.
  void recordState();
  void replayFrame(double dt);
  KillRing killRing_;
  FinalKillReplay replay_;
  long long recordingMatch_ = -1; // `sim_.starts` of the match the ring holds
  long long replayedMatch_ = -1;  // `sim_.starts` of the match whose results were looked at
  bool recordedThisFrame_ = false;
  // Draws the seed of the next match's chances.
  std::uint64_t drawSeed();
  // A command that changes the world between steps: recorded, then carried out.
  void runCommand(const CommandRecord& c);
  MatchRecorder recorder_;
  std::optional<Watching> watching_;
  // A guest: its pad feels what the newest snapshot shows of its own archer.
  void feelOwnArcher();
  GuestFeel guestFeel_;
  long long feltMatch_ = -1; // `sim_.starts` of the match `guestFeel_` follows
};

} // namespace belvane
