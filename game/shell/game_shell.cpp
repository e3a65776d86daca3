/*
 * Runs the game for a page: it takes input, settings and network events and advances one shared
 * world, sim_, in fixed steps. frame() is the hub: it collects elapsed time, lets a watched
 * recording or the editor take the frame over, and otherwise runs the due steps, merges network
 * state, plays the final kill and draws. Matches of all modes start in play(), which settles
 * arena, rules and seed before the world starts. sim_.screen decides what most methods do, and
 * persist() carries progress from the world into save_ and storage, so it often has to run before
 * the screen changes.
 */
#include "game/shell/game_shell.hpp"

#include "game/editor/designer_library.hpp"
#include "game/model/json.hpp"
#include "game/model/map_ids.hpp"
#include "game/net/online_match.hpp"
#include "game/net/online_steps.hpp"
#include "game/render/frame_composer.hpp"
#include "game/shell/hud_json.hpp"
#include "game/shell/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

// Needs at least one digit after the prefix: "floor-12" passes, while "floor-" and "floor-x" do
// not and are looked up like other map ids.
bool isFloorId(std::string_view id) {
  constexpr std::string_view prefix = "floor-";
  if (id.size() <= prefix.size() || id.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(id.begin() + prefix.size(), id.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

GameShell::GameShell(Storage& storage, RandomSource random, RandomSource simRandom)
    : storage_(storage), random_(std::move(random)), seedSource_(std::move(simRandom)),
      save_(loadSave(storage)), sim_([this] { return matchRandom_(); }) {
  // The world draws its numbers through a lambda that reads matchRandom_ at each call, so
  // reseeding takes effect without rebuilding the world.
  matchRandom_.reseed(drawSeed());
  sim_.difficulty = save_.difficulty;
  sim_.best = save_.bestScore;
  sim_.colourVision = save_.colourVision;
  sim_.shapeMarks = save_.shapeMarks;
  sim_.unlocked.clear();
  for (const std::string& kind : save_.unlocked) sim_.unlocked.push_back(internArrowKind(kind));
  // Keeps the list from being empty; stopWatching() restores it by the same rule.
  if (sim_.unlocked.empty()) sim_.unlocked.push_back(internArrowKind("bolt"));
  playMapId_ = save_.lastMapId.empty() ? std::string(DuelKind) : save_.lastMapId;
  view_ = letterbox(ArenaW, ArenaH, 1);
  input_.setView(view_);
  input_.setControls(save_.controls);
}

void GameShell::init(double nowMs) {
  last_ = nowMs;
  // Makes the first frame count as no time at all, however long after init() it comes.
  firstFrame_ = true;
  acc_ = AccumulatorStart;
  running_ = true;
}

void GameShell::resize(double cssWidth, double cssHeight, double deviceRatio) {
  view_ = letterbox(cssWidth, cssHeight, deviceRatio, maxArenaScale_);
  input_.setView(view_);
}

void GameShell::destroy() {
  closeNet();
  persist();
}

void GameShell::onHidden() {
  // A hidden page still runs an online match: a held button or stick must not act on in it.
  input_.releaseEverything();
  persist();
  // An online match is left running, since the other players are still in it.
  if (sim_.screen == Screen::Playing && !net_) runCommand({WorldCommand::Pause, 0, 0, 0});
}

// ---- match and screen operations
// -----------------------------------------------------------------

void GameShell::play(Mode mode, bool resume, std::optional<std::string> mapId) {
  if (watching_) stopWatching();
  // Lets persist() count the result of the new match; it stays set from the last one otherwise.
  recordedResult_ = false;
  qaDist_ = 0;
  sim_.pads = input_.pads();
  const bool online = mode == Mode::DuelOnline && net_;
  // A guest plays the host's arena, set below.
  if (!fromEditorPlay_ && !(online && !net_->isHost())) {
    if (resume) {
      sim_.customDef.reset();
    } else {
      applyMap(mode, mapId ? mapId : std::optional<std::string>(playMapId_));
    }
  }
  sim_.rules = save_.rules;
  // A climb has no goal, hence 0. For duels a stored goal of 0 or less falls back to 10; online, a
  // guest's value is replaced by the host's in setUpOnlineMatch().
  sim_.killGoal = mode == Mode::Ascent ? 0 : (save_.lastKillGoal > 0 ? save_.lastKillGoal : 10);
  sim_.aiCount = save_.lastAiCount == 2 ? 2 : 1;
  if (online) {
    setUpOnlineMatch(mode);
  } else {
    closeNet();
  }
  // From here the order matters: the generator is reseeded and the recorder given the same seed
  // and setup before start() runs, so a playback can begin from the numbers the match began with.
  const std::uint64_t seed = drawSeed();
  matchRandom_.reseed(seed);
  sim_.difficulty = save_.difficulty;
  // A guest's world follows the host's snapshots, so its steps are not recorded as a match of
  // their own.
  if (sim_.isGuest()) {
    recorder_.stop();
  } else {
    recorder_.begin(recordingSetup(sim_, mode, resume, save_, startFloor_, playMapId_, seed));
  }
  sim_.start(mode, save_.difficulty, resume, save_, startFloor_);
  save_.lastMode = std::string(modeId(mode));
  input_.swallowButtons();
  persist();
}

void GameShell::retry() {
  if (net_ && sim_.mode == Mode::DuelOnline) {
    // No match can follow without a host; a host left alone waits for players again.
    if (net_->hostLeft()) {
      toMenu();
      return;
    }
    if (net_->isHost() && !net_->othersPresent()) {
      net_->reopen();
      sim_.screen = Screen::Lobby;
      return;
    }
  }
  if (fromEditor_) {
    playCustom(sim_.mode == Mode::Ascent ? Mode::Ascent : Mode::DuelLocal);
    return;
  }
  if (sim_.mode == Mode::Ascent) {
    // The floor and score go into the save first, because the resumed start reads the climb from
    // the save it is handed.
    save_.ascentFloor = std::max(1, sim_.floor);
    save_.ascentScore = sim_.score;
    persist();
    play(Mode::Ascent, true);
  } else {
    play(sim_.mode);
  }
}

void GameShell::respawnHere() {
  if (sim_.mode != Mode::Ascent) return;
  // The climb goes on after its end was stored, so its next end has to be stored afresh.
  recordedResult_ = false;
  runCommand({WorldCommand::Revive, 0, 0, 0});
  input_.swallowButtons();
}

void GameShell::pause() {
  if (net_ && net_->watching()) return; // a watching page steers nothing
  if (sim_.screen == Screen::Playing) {
    runCommand({WorldCommand::Pause, 0, 0, 0});
    if (net_) net_->sendPause(true);
  }
  persist();
}

void GameShell::resume() {
  if (net_ && net_->watching()) return;
  if (sim_.screen == Screen::Paused) {
    runCommand({WorldCommand::Resume, 0, 0, 0});
    if (net_) net_->sendPause(false);
  }
  input_.swallowButtons();
}

void GameShell::toMenu() {
  if (watching_) {
    stopWatching();
    return;
  }
  // Closed before closeNet(), which resets the role, slot and inputs in the world handed over
  // here.
  recorder_.close(sim_); // a match left before its end is kept as far as it went
  // Has to run before the screen changes: persist() keeps a climb's floor and score only while it
  // is playing or paused, or after a fall.
  persist();
  closeNet();
  sim_.screen = fromEditor_ ? Screen::Editor : Screen::Menu;
  if (fromEditor_) editor_.swallowButtons();
}

void GameShell::openEditor() {
  sim_.netMode = NetMode::None;
  fromEditor_ = true;
  sim_.screen = Screen::Editor;
  input_.swallowButtons();
  editor_.swallowButtons();
}

void GameShell::leaveEditor() {
  fromEditor_ = false;
  sim_.customDef.reset();
  sim_.screen = Screen::Menu;
}

void GameShell::playCustom(Mode mode) {
  fromEditor_ = true;
  // Set just for the call of play(), which then keeps the exported arena instead of replacing it
  // through applyMap().
  fromEditorPlay_ = true;
  sim_.customDef = editor_.exportArena();
  startFloor_ = 1; // a designed arena is a climb of one floor, whatever floor the last climb took
  play(mode);
  fromEditorPlay_ = false;
}

std::string GameShell::saveDesign(std::string_view nameField, double nowMs) {
  return belvane::saveDesign(editor_, storage_, nameField, nowMs, random_);
}

void GameShell::pointerMove(double x, double y) {
  input_.pointerMove(x, y);
  if (sim_.screen == Screen::Editor) editor_.pointer.move(x, y);
}

void GameShell::pointerDown(double x, double y, int button) {
  input_.pointerDown(x, y, button);
  if (sim_.screen == Screen::Editor) editor_.pointer.down(x, y, button);
}

void GameShell::pointerUp(int button, int buttons) {
  input_.pointerUp(button, buttons);
  if (sim_.screen == Screen::Editor) editor_.pointer.up(button, buttons);
}

void GameShell::keyDown(std::string_view code) {
  input_.keyDown(code);
  if (sim_.screen == Screen::Editor) editor_.keysChanged(input_.keys());
}

void GameShell::keyUp(std::string_view code) {
  input_.keyUp(code);
  if (sim_.screen == Screen::Editor) editor_.keysChanged(input_.keys());
}

// ---- online
// ------------------------------------------------------------------------------------------

void GameShell::hostOnline(std::optional<std::string> mapId, std::optional<int> killGoal) {
  closeNet();
  // A "random" choice is resolved here, so the guests receive a definite arena.
  applyMap(Mode::DuelOnline, mapId ? mapId : std::optional<std::string>(playMapId_));
  if (killGoal) setKillGoal(*killGoal);
  bindNet(NetMode::Host, makeRoomCode(random_));
  // The session exists only after bindNet(), so the arena settled above is copied into it here,
  // ahead of the match.
  net_->matchMapId = playMapId_;
  net_->matchDef = sim_.customDef;
  net_->matchKillGoal = save_.lastKillGoal > 0 ? save_.lastKillGoal : 10;
  sim_.screen = Screen::Lobby;
}

void GameShell::joinOnline(std::string_view text) {
  const std::string code = joinCodeOf(text);
  // Checked before closeNet(), so text without a code leaves a running session as it is.
  if (code.empty()) return;
  closeNet();
  bindNet(NetMode::Guest, code);
  sim_.screen = Screen::Lobby;
}

void GameShell::startOnline() {
  if (net_) net_->requestStart();
}

void GameShell::bindNet(NetMode role, std::string code) {
  NetCallbacks callbacks;
  callbacks.onStart = [this] { startOnlineMatch(true); };
  callbacks.onLost = [this] { onNetLost(); };
  // Sets the screen directly rather than through pause() or resume(), which would send the same
  // message back to the other side.
  callbacks.onPause = [this](bool paused) {
    if (paused && sim_.screen == Screen::Playing) sim_.screen = Screen::Paused;
    if (!paused && sim_.screen == Screen::Paused) sim_.screen = Screen::Playing;
  };
  callbacks.onRematch = [this] {
    // A rematch message that arrives while a match is already in play is ignored, so it cannot
    // restart it.
    if (sim_.screen != Screen::Playing) startOnlineMatch(true);
  };
  callbacks.onLeft = [this](int slot) { netPlayerLeft(*net_, sim_, slot); };
  callbacks.onBack = [this](int slot) { netPlayerBack(sim_, slot); };
  callbacks.onWatch = [this] { startOnlineMatch(true); };
  // The session's clock is the stamp of the latest frame(), so it stands still between frames.
  net_ = std::make_unique<NetSession>(
      role, std::move(code), netLink_, random_, [this] { return nowMs_; }, std::move(callbacks));
  if (role == NetMode::Guest) net_->useSeatKeys(&storage_);
  net_->matchRules = save_.rules;
  net_->matchKillGoal = save_.lastKillGoal > 0 ? save_.lastKillGoal : 10;
}

void GameShell::onNetLost() {
  if (net_) netLost(*net_, sim_);
}

// Also returns the world to local play with slot 0 and no network inputs, so a match started next
// is not steered by the old session. Does no harm when no session is open.
void GameShell::closeNet() {
  if (net_) {
    net_->close();
    net_.reset();
  }
  sim_.netMode = NetMode::None;
  sim_.localSlot = 0;
  sim_.netInputs = {};
}

void GameShell::netIn(std::string_view batch) {
  if (!net_) return;
  const Json parsed = parseJson(batch);
  // A batch that does not parse is dropped whole.
  if (parsed.is_discarded()) return;
  deliverNetEvents(*net_, netLink_, parsed, nowMs_);
}

void GameShell::startOnlineMatch(bool fromNet) {
  // Tells setUpOnlineMatch() that the network asked for this start; without it a guest would
  // answer the host's start with a rematch request.
  fromNetPlay_ = fromNet;
  play(Mode::DuelOnline);
  fromNetPlay_ = false;
}

void GameShell::setUpOnlineMatch(Mode mode) {
  NetSession& net = *net_;
  // Runs after play() has filled in this player's own settings and replaces them with the
  // session's. The kill goal flows from the world to the session on a host and the other way on a
  // guest.
  sim_.netMode = net.role;
  sim_.rules = net.matchRules;
  if (net.isHost()) {
    net.matchKillGoal = sim_.killGoal;
    // Seats for this match, and the start that every guest follows.
    net.announceMatch();
  } else {
    // An arena that came with the match wins over its id, which this player's own library may not
    // hold.
    if (net.matchDef) {
      sim_.customDef = net.matchDef;
    } else {
      applyMap(mode, net.matchMapId);
    }
    sim_.killGoal = net.matchKillGoal;
    net.markMatchStart();
  }
  // Read after the branches above, because announcing the match is what settles the host's seats.
  sim_.localSlot = net.playingSlot();
  // At least two fighters even when one seat is taken, and no more than the four slots.
  sim_.fighterCount = std::clamp(net.seatCount(), 2, 4);
  snapBacks_ = 0;
  snapsApplied_ = 0;
  largestCorrection_ = 0;
  if (!fromNetPlay_ && !net.isHost()) net.sendRematch();
}

// The page may open just these four screens by itself. Requests for the others are ignored, as
// they need the setup done by play(), pause() or openEditor().
void GameShell::setScreen(Screen screen) {
  if (screen == Screen::Menu || screen == Screen::How || screen == Screen::Options ||
      screen == Screen::Lobby) {
    sim_.screen = screen;
  }
}

void GameShell::applyMap(Mode mode, std::optional<std::string> mapId) {
  const std::string_view kind = modeKind(modeId(mode));
  std::string id = mapId && !mapId->empty() ? *mapId : defaultMapId(kind);
  // Resolved before the id is stored, so playMapId_, the save and a host's session name a definite
  // arena and a retry gets the same one.
  if (id == "random") id = randomMapId(storage_, kind, random_);
  playMapId_ = id;
  save_.lastMapId = id;
  startFloor_ = 1;
  // Only a climb understands floor ids: "floor-7" clears the custom arena and takes its starting
  // floor from floorOfMapId(). In a duel the same id goes to resolveMap() below.
  if (mode == Mode::Ascent && (id == "tour" || isFloorId(id))) {
    sim_.customDef.reset();
    startFloor_ = id == "tour" ? 1 : floorOfMapId(id);
  } else if (id == "duel" || id == "tour") {
    sim_.customDef.reset();
  } else {
    sim_.customDef = resolveMap(storage_, id);
  }
}

// ---- settings
// -------------------------------------------------------------------------------------

void GameShell::setKillGoal(int n) {
  // A number that is not in KillGoals becomes 10.
  const bool known = std::find(KillGoals.begin(), KillGoals.end(), n) != KillGoals.end();
  save_.lastKillGoal = known ? n : 10;
  sim_.killGoal = save_.lastKillGoal;
  persist();
}

void GameShell::setAiCount(int n) {
  save_.lastAiCount = n == 2 ? 2 : 1;
  sim_.aiCount = save_.lastAiCount;
  persist();
}

void GameShell::setDifficulty(int n) {
  save_.difficulty = std::clamp(n, 1, 10);
  sim_.difficulty = save_.difficulty;
  persist();
}

// An unknown key changes nothing, though the save is still stored. Only shapeMarks has a copy in
// the world, which is updated along with it.
void GameShell::setSetting(std::string_view key, bool value) {
  if (key == "music") save_.music = value;
  if (key == "sfx") save_.sfx = value;
  if (key == "shake") save_.shake = value;
  if (key == "rumble") save_.rumble = value;
  if (key == "killReplay") save_.killReplay = value;
  if (key == "shapeMarks") save_.shapeMarks = sim_.shapeMarks = value;
  persist();
}

void GameShell::setColourVision(std::string_view id) {
  const std::optional<ColourVision> vision = colourVisionFromId(id);
  if (!vision) return;
  save_.colourVision = sim_.colourVision = *vision;
  // Choosing a colour vision also resets the marks to its default, so a different wish for them
  // has to be set afterwards.
  save_.shapeMarks = sim_.shapeMarks = shapeMarksByDefault(*vision);
  persist();
}

// Changes the save alone: the world takes the rules over in the next play(), and an online session
// gets its copy in bindNet().
void GameShell::setRule(std::string_view id, bool on) {
  setRuleValue(save_.rules, id, on);
  persist();
}

void GameShell::setRulesAll(bool on) {
  setAllRules(save_.rules, on);
  persist();
}

void GameShell::persist() {
  if (watching_) { // a recording's world is not this player's progress
    storeSave(storage_, save_);
    return;
  }
  const bool inPlay = sim_.screen == Screen::Playing || sim_.screen == Screen::Paused;
  if (sim_.mode == Mode::Ascent && (inPlay || sim_.resultKey == "fell")) {
    // In other states the world's floor is not a climb to return to, so the stored one is kept.
    save_.ascentFloor = sim_.floor;
    save_.ascentScore = sim_.score;
  }
  save_.unlocked.assign(sim_.unlocked.begin(), sim_.unlocked.end());
  // The maximum keeps the record from falling when a new match starts again at a low score.
  save_.bestScore = std::max({save_.bestScore, sim_.score, sim_.best});
  save_.highestFloor = std::max(save_.highestFloor, sim_.floor);
  // persist() runs from many places while the results are open; the flag counts the win once.
  if (sim_.screen == Screen::Results && !recordedResult_) {
    recordedResult_ = true;
    // The computer and a second player can share the key "p1", so the result text tells them
    // apart: "AI wins" adds to aiWins and not to p2Wins.
    const bool aiWin = sim_.result == "AI wins";
    if (sim_.resultKey == "p0") ++save_.p1Wins;
    if (sim_.resultKey == "p1" && !aiWin) ++save_.p2Wins;
    if (aiWin) ++save_.aiWins;
    // A finished climb has nothing to continue, so the next one starts at floor 1 with no score.
    if (sim_.result == "Tower claimed") {
      save_.ascentFloor = 1;
      save_.ascentScore = 0;
    }
  }
  storeSave(storage_, save_);
}

// ---- the loop
// ---------------------------------------------------------------------------------------

FrameReport GameShell::frame(double stampMs, bool reducedMotion, double pageSeconds, bool drawn) {
  FrameReport report;
  nowMs_ = stampMs;
  recordedThisFrame_ = false;
  // Kept between 0 and MaxFrameSeconds: a stamp that runs backwards adds nothing, and a long stall
  // does not set off a flood of steps.
  const double f = firstFrame_ ? 0 : std::clamp((stampMs - last_) / 1000, 0.0, MaxFrameSeconds);
  firstFrame_ = false;
  last_ = stampMs;
  acc_ += f;
  reducedMotion_ = reducedMotion;

  if (sim_.screen == Screen::Paused && input_.sample(0, sim_.twoKeyboard).pausePressed) {
    resume();
    report.resumed = true;
  }

  if (watching_) {
    // Held at its starting value while a recording plays, so the time spent watching is not paid
    // out as steps afterwards; the editor branch does the same.
    acc_ = AccumulatorStart;
    watching_->advance(f);
    sim_.audio.clear(); // the match's sounds belong to when it was played
    sim_.feel.clear();
    if (drawn) draw(pageSeconds);
    hudT_ += f;
    if (hudT_ > HudPushSeconds) {
      hudT_ = 0;
      report.hudDue = true;
    }
    return report;
  }

  if (sim_.screen == Screen::Editor) {
    acc_ = AccumulatorStart;
    const KeySet& keys = input_.qaKeys() ? *input_.qaKeys() : input_.keys();
    editor_.tick(keys, editor_.fitView(view_), f, textFocus_);
    draw(pageSeconds);
    hudT_ += f;
    if (hudT_ > EditorHudSeconds) {
      hudT_ = 0;
      report.hudDue = true;
    }
    return report;
  }

  if (net_) {
    net_->watch(stampMs, sim_.screen == Screen::Playing || sim_.screen == Screen::Paused);
  }
  // What is left over waits for the next frame: with two and a half steps collected, two run and
  // half a step stays in acc_.
  while (acc_ >= StepSeconds) {
    stepOnce(reducedMotion);
    ++report.steps;
    acc_ -= StepSeconds;
  }
  if (net_) {
    // Read before the snapshot is applied, since applying it can end the match, and that last
    // state is the one the kill replay needs.
    const bool shown = sim_.screen == Screen::Playing;
    if (const std::optional<RemoteApplied> applied = netApplyFrame(*net_, sim_, stampMs)) {
      if (shown && sim_.isGuest()) recordState(); // a guest keeps what it shows
      snapsApplied_ += 1;
      if (applied->localSnapped) snapBacks_ += 1;
      largestCorrection_ = std::max(largestCorrection_, applied->correction);
    }
    if (sim_.isGuest()) {
      followMembers(*net_, sim_);
      feelOwnArcher();
    }
  }
  // The result is stored once, as the results open: storing the save every frame of the results
  // (and of the replay they wait for) rewrote the same text and its backup each time.
  if (sim_.screen == Screen::Results && !recordedResult_) persist();
  replayFrame(f);
  if (drawn) draw(pageSeconds);
  hudT_ += f;
  // While the death splash is fresh the page is told on each frame instead of waiting for the
  // usual interval.
  if (hudT_ > HudPushSeconds || sim_.deathSplashT > SplashPushUntil) {
    hudT_ = 0;
    report.hudDue = true;
  }
  return report;
}

void GameShell::stepOnce(bool reducedMotion) {
  sim_.reducedMotion = reducedMotion;
  if (net_) netBeforeStep(*net_, sim_);
  mouseAim();
  const Screen before = sim_.screen;
  const std::size_t felt = sim_.feel.pending().size();
  InputSource* source = &input_;
  // While a recording is active the world reads its input through the recorder, so it steps on the
  // same frames that are stored. beforeStep() has to come first, and afterStep() follows even when
  // nothing is recorded.
  if (recorder_.active()) {
    recorder_.beforeStep(sim_, &input_);
    source = &recorder_;
  }
  sim_.update(StepSeconds, source, input_.pads());
  recorder_.afterStep(sim_);
  // A guest's archer feels what the host's snapshots show (feelOwnArcher), not its own guesses.
  if (sim_.isGuest()) sim_.feel.truncate(felt);
  // Tests the screen from before the step, so the step that ends the match is captured too.
  if (before == Screen::Playing && !sim_.isGuest()) recordState();
  if (const Actor* me = localArcher()) qaDist_ += std::hypot(me->vx, me->vy) * StepSeconds;
  if (net_) netAfterStep(*net_, sim_, before);
  if (before == Screen::Playing && sim_.screen == Screen::Paused) persist();
  // persist() copies the floor into the save, which makes the two equal again, so this stores once
  // per new floor.
  if (sim_.mode == Mode::Ascent && sim_.screen == Screen::Playing &&
      sim_.floor != save_.ascentFloor) {
    persist();
  }
}

void GameShell::mouseAim() {
  std::optional<Vec2> origin;
  if (const Actor* me = localArcher()) origin = InputHub::aimOrigin(me->x, me->y, me->w, me->h);
  input_.applyMouseAim(sim_.screen == Screen::Playing, origin);
}

void GameShell::draw(double pageSeconds) {
  double shakeX = 0;
  double shakeY = 0;
  const bool isWorld = sim_.screen == Screen::Playing || sim_.screen == Screen::Paused ||
                       sim_.screen == Screen::Results;
  if (isWorld && save_.shake && !reducedMotion_) {
    // Squared so that small knocks barely show: a trauma of 0.5 gives 0.25, a shake of at most 3
    // sideways and 2.5 up or down.
    const double n = sim_.trauma * sim_.trauma;
    // Drawn from random_ and not from matchRandom_: drawing a frame must not use up numbers of the
    // match, or its playback would diverge.
    shakeX = (random_() * 2 - 1) * 12 * n;
    shakeY = (random_() * 2 - 1) * 10 * n;
  }
  FrameInput input;
  input.view = sim_.screen == Screen::Editor ? editor_.fitView(view_) : view_;
  input.seconds = pageSeconds;
  input.shakeX = shakeX;
  input.shakeY = shakeY;
  input.designer = &painter_;
  composeFrame(list_, sim_, input);
  if (localArcher() && sim_.screen == Screen::Playing) mouseAim();
}

// Null when there are no players or the slot is negative; a slot beyond the list falls back to the
// first player. The pointer leads into sim_.players, so fetch it again after anything that may
// change that list.
Actor* GameShell::localArcher() {
  if (sim_.players.empty() || sim_.localSlot < 0) return nullptr;
  const int slot = sim_.localSlot;
  if (slot >= 0 && slot < int(sim_.players.size())) return &sim_.players[std::size_t(slot)];
  return &sim_.players[0];
}

HudState GameShell::hud() const {
  HudState h = sim_.hud();
  // A recording shows its world, never its results screen or pause menu.
  if (watching_) h.screen = std::string(screenId(Screen::Playing));
  h.pads = input_.pads();
  if (replay_.active()) h.finalKill = replay_.killerSlot();
  if (net_) fillNetHud(h, *net_, sim_.screen);
  return h;
}

std::string GameShell::hudJson() const {
  return hudToJson(hud());
}

// ---- automation
// ---------------------------------------------------------------------------------------

double GameShell::getYaw() {
  const Actor* me = localArcher();
  return me && me->facing < 0 ? 0.45 : 0;
}

double GameShell::getSpeed() {
  const Actor* me = localArcher();
  // The larger of the distance covered since the match began and the present speed, so it stays
  // above zero once the archer has moved, even when it stands still.
  return std::max(qaDist_, me ? std::hypot(me->vx, me->vy) : 0.0);
}

double GameShell::getX() {
  const Actor* me = localArcher();
  return me ? me->x : 0;
}

double GameShell::getY() {
  const Actor* me = localArcher();
  return me ? me->y : 0;
}

int GameShell::getHp() {
  const Actor* me = localArcher();
  return me ? me->hp : 0;
}

void GameShell::wound() {
  if (const Actor* me = localArcher()) runCommand({WorldCommand::Wound, me->slot, 0, 0});
}

void GameShell::die() {
  // Taken before the command, so endedBetweenSteps() can tell that the command ended the match.
  const Screen before = sim_.screen;
  runCommand({WorldCommand::Die, 0, 0, 0});
  endedBetweenSteps(before);
}

void GameShell::frag() {
  const Screen before = sim_.screen;
  runCommand({WorldCommand::Frag, 0, 0, 0});
  endedBetweenSteps(before);
}

// World changes from outside a step go through here: the recorder notes the command, then the
// world carries it out. A change made on sim_ directly would be absent from the recording and its
// playback would drift.
void GameShell::runCommand(const CommandRecord& c) {
  recorder_.command(c);
  applyWorldCommand(sim_, c);
}

std::string GameShell::lastRecording() const {
  return recorder_.finished() ? recordingText(*recorder_.finished()) : std::string();
}

std::string GameShell::watch(std::string_view text) {
  if (net_) return "Leave the online match first.";
  // Parsed before anything is touched, so bad text returns its error and leaves the current match
  // running. An empty string means the recording has started.
  ParsedRecording parsed = parseRecordingText(text);
  if (!parsed.recording) return parsed.error;
  recorder_.close(sim_);
  replay_.stop();
  watching_.reset();
  watching_.emplace(std::move(*parsed.recording), sim_, matchRandom_);
  input_.swallowButtons();
  return {};
}

// The value is a pace for "speed" and seconds for "seek", "back" and "forward"; the rest ignore
// it. Going back past the start ends at 0, as seekSeconds() does not go below it.
void GameShell::watchCommand(std::string_view command, double value) {
  if (!watching_) return;
  Watching& w = *watching_;
  if (command == "pause")
    w.setPaused(true);
  else if (command == "play")
    w.setPaused(false);
  else if (command == "toggle")
    w.setPaused(!w.paused());
  else if (command == "speed")
    w.setSpeed(value);
  else if (command == "slower")
    w.changeSpeed(-1);
  else if (command == "faster")
    w.changeSpeed(1);
  else if (command == "seek")
    w.seekSeconds(value);
  else if (command == "back")
    w.seekSeconds(w.seconds() - value);
  else if (command == "forward")
    w.seekSeconds(w.seconds() + value);
}

void GameShell::stopWatching() {
  watching_.reset();
  // The world keeps nothing of the recording that the page's save could take for its own.
  sim_.unlocked.clear();
  for (const std::string& kind : save_.unlocked) sim_.unlocked.push_back(internArrowKind(kind));
  if (sim_.unlocked.empty()) sim_.unlocked.push_back(internArrowKind("bolt"));
  sim_.score = 0;
  sim_.floor = 1;
  sim_.best = save_.bestScore;
  sim_.result.clear();
  sim_.resultKey.clear();
  sim_.difficulty = save_.difficulty;
  sim_.netMode = NetMode::None; // an online host's recording played as the host
  sim_.localSlot = 0;
  sim_.screen = fromEditor_ ? Screen::Editor : Screen::Menu;
}

std::uint64_t GameShell::drawSeed() {
  // Two draws of 32 bits each: a double carries only 53.
  const auto high = static_cast<std::uint64_t>(seedSource_() * 4294967296.0);
  // The factor is 2 to the power of 32: 0.5 becomes 2147483648, and a draw below 1 stays within 32
  // bits, so the two halves do not overlap.
  const auto low = static_cast<std::uint64_t>(seedSource_() * 4294967296.0);
  return (high << 32) | low;
}

void GameShell::endedBetweenSteps(Screen before) {
  // The host's steps send the snapshot that ends a match only when a step ends it: a match the
  // automation ended between two steps reaches the guests this way.
  if (net_ && before == Screen::Playing && sim_.screen != Screen::Playing) {
    netMatchEnded(*net_, sim_);
  }
}

void GameShell::setPos(double x, double y) {
  if (const Actor* me = localArcher()) runCommand({WorldCommand::SetPos, me->slot, x, y});
}

std::string GameShell::dumpJson() {
  Json players = Json::array();
  for (const Actor& p : sim_.players) {
    players.push_back({{"slot", p.slot},
                       {"x", std::round(p.x)},
                       {"y", std::round(p.y)},
                       {"hp", p.hp},
                       {"dead", p.dead},
                       {"isAi", p.isAi},
                       {"aimDir", p.aimDir},
                       {"jumps", p.jumps},
                       {"grounded", p.grounded},
                       {"cooldown", std::round(p.cooldown * 100) / 100},
                       // Where it is drawn this frame (an online correction is eased in).
                       {"drawnX", std::round((p.x + p.nudgeX) * 100) / 100},
                       {"drawnY", std::round((p.y + p.nudgeY) * 100) / 100},
                       {"vx", std::round(p.vx)},
                       {"running", p.anim == Anim::Run}});
  }
  // Where each arrow is and where it heads, so a script can see a shot leave the way it aimed.
  Json flying = Json::array();
  for (const Arrow& a : sim_.arrows)
    flying.push_back({{"x", std::round(a.x)},
                      {"y", std::round(a.y)},
                      {"vx", std::round(a.vx)},
                      {"vy", std::round(a.vy)}});
  // The session knows its role from the lobby on, while the world learns it only when the match is
  // set up.
  const NetMode role = net_ ? net_->role : sim_.netMode;
  Json peers = Json::array();
  std::optional<double> rtt;
  std::string status = sim_.netMode == NetMode::None ? "idle" : "connected";
  long long tick = 0;
  if (net_) {
    for (const PeerReport& p : net_->peers)
      peers.push_back({{"id", p.id}, {"state", p.connectionState}});
    rtt = net_->shownRtt();
    status = net_->status;
    tick = net_->tick;
  }
  const Json out = {{"screen", screenId(sim_.screen)},
                    {"mode", modeId(sim_.mode)},
                    {"netRole", role == NetMode::None ? Json(nullptr) : Json(netModeId(role))},
                    {"localSlot", sim_.localSlot},
                    {"twoKeyboard", sim_.twoKeyboard},
                    {"pads", input_.pads()},
                    {"arrows", sim_.arrows.size()},
                    {"arrowsInFlight", flying},
                    {"players", players},
                    {"netStatus", status},
                    {"peers", peers},
                    {"rtt", rtt ? Json(*rtt) : Json(nullptr)},
                    {"netTick", tick},
                    {"snapBacks", snapBacks_},
                    {"largestCorrection", std::round(largestCorrection_ * 100) / 100}};
  return belvane::dumpJson(out);
}

// ---- the guest's pad
// -------------------------------------------------------------------------------------

void GameShell::feelOwnArcher() {
  if (sim_.localSlot < 0) return;
  // A changed start count means a new match, so what was observed in the last one must not be
  // compared with the first snapshot of this one.
  if (feltMatch_ != sim_.starts) {
    feltMatch_ = sim_.starts;
    guestFeel_.reset();
  }
  // Uses net_ unchecked: frame() calls this only while a session is open.
  if (!net_->snaps.empty()) guestFeel_.observe(net_->snaps.back(), sim_.localSlot, sim_.feel);
}

// ---- the deciding kill
// -------------------------------------------------------------------------------------

void GameShell::recordState() {
  // The first capture of a match empties the ring, so a replay cannot run back into the match
  // before.
  if (recordingMatch_ != sim_.starts) {
    recordingMatch_ = sim_.starts;
    killRing_.begin();
  }
  killRing_.record(sim_);
  recordedThisFrame_ = true;
}

void GameShell::replayFrame(double dt) {
  if (sim_.screen != Screen::Results) {
    replay_.stop(); // a rematch began under it
    return;
  }
  if (replay_.active()) {
    replay_.advance(sim_, dt);
    return;
  }
  if (replayedMatch_ == sim_.starts) return;
  // Marked before the checks below, so a match that gets no replay is not examined again on each
  // frame of its results.
  replayedMatch_ = sim_.starts;
  // A duel won by a kill: a winner, and someone down with it (a crown or a clock leaves nobody
  // down; "left" and "draw" name no winner).
  const std::string& key = sim_.resultKey;
  // "p2" names a winner, while "fell" and "draw" do not.
  const bool won = key.size() == 2 && key[0] == 'p' && key[1] >= '0' && key[1] <= '3';
  const bool down =
      std::any_of(sim_.players.begin(), sim_.players.end(), [](const Actor& p) { return p.dead; });
  if (!save_.killReplay || sim_.mode == Mode::Ascent || !won || !down) return;
  // Without a state captured from this match the ring still holds an older one.
  if (recordingMatch_ != sim_.starts) return;
  // A kill between steps (the automation's) left the last state unrecorded.
  if (!recordedThisFrame_) recordState();
  // Without a death splash the winner counts as the killer: "p2" gives slot 2.
  const int killer = sim_.deathSplash ? sim_.deathSplash->slot : key[1] - '0';
  if (replay_.start(killRing_, sim_, reducedMotion_ ? 1 : ReplaySlowdown, killer)) {
    // Shows the first state at once, so this frame does not draw the finished world before the
    // replay begins.
    replay_.advance(sim_, 0);
  }
}

} // namespace belvane
