#pragma once
// One browser's part in one online session. The host opens a room under a five-digit code,
// seats whoever joins, sends the match settings and the start, and then one snapshot of its
// world per step; guests join by the code, send their input every step and buffer the host's
// snapshots. The session owns no network of its own: it talks through a Transport (the page's
// peer mesh, or an in-memory network in tests) and the owner hands it the mesh's reports
// (`onRoster`, `onPeers`, `onMessage`, `onBus`) between frames. Time comes from the owner's
// clock; chance from the owner's random source. The GameShell makes at most one at a time and
// runs the per-tick steps of online_steps.hpp around its Simulation's step.
#include "game/model/arena.hpp"
#include "game/model/input_frame.hpp"
#include "game/model/json.hpp"
#include "game/model/random_source.hpp"
#include "game/model/rules.hpp"
#include "game/model/storage.hpp"
#include "game/net/match_membership.hpp"
#include "game/net/own_prediction.hpp"
#include "game/net/playout_clock.hpp"
#include "game/net/remote_world.hpp"
#include "game/net/snapshot_baselines.hpp"
#include "game/net/sync_codec.hpp"
#include "game/net/transport.hpp"
#include "game/sim/match_modes.hpp"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvane {

inline constexpr double RelayGapMs = 48;    // ms between two state messages sent by relay
inline constexpr std::size_t MaxSnaps = 30; // snapshots a guest keeps: half a second
inline constexpr int MaxSeats = 4;          // seats of a room, the host's included
inline constexpr int AutoStartRoster = 4;   // a full room starts by itself
// A peer of a running match is watched: a guest watches its host, the host every seated guest.
inline constexpr std::size_t InputBacklog = 2; // inputs left waiting beyond which two are stepped
// A guest's archer waits for a late input rather than guess, and only after a while stands
// still: a busy guest page may step nothing for a moment, and a link may drop everything for a
// moment, after which the guest's next message repeats every input the host has not stepped.
// The wait covers such a stall plus the guest's measured arrival jitter, within these bounds.
inline constexpr double InputStallMs = 450;        // ms of silence a link may have and recover from
inline constexpr double MinInputWaitMs = 250;      // ms
inline constexpr std::size_t MaxQueuedInputs = 60; // inputs a host keeps waiting per guest
// A guest's archer steps at most as many inputs as the host steps, and a little more for a
// clock that runs fast: each host step allows this many, and a guest that stalled may spend what
// it saved, up to MaxInputCredit. A page sending 120 inputs a second gains nothing by it.
inline constexpr double InputsPerStep = 1.02;
inline constexpr double MaxInputCredit = 30;
inline constexpr double ReconnectingMs = 1000; // the HUD says a peer has gone quiet
inline constexpr double SilentLostMs = 4500;   // a quiet peer counts as gone, as after "bye"
inline constexpr double KeepAliveMs = 250;     // an idle session sends "k" so that it is not quiet
inline constexpr std::size_t ReliableSeenKept = 64; // reliable numbers remembered per sender

// What the session asks of its owner.
struct NetCallbacks {
  std::function<void()> onStart;     // start an online match (the network's doing), even over one
  std::function<void()> onLost;      // the others are gone
  std::function<void(bool)> onPause; // pause (true) or resume (false)
  std::function<void()> onRematch;   // start another match unless one is in play
  // Host: the player of a seat left the running match, or took its seat back.
  std::function<void(int)> onLeft;
  std::function<void(int)> onBack;
  // Guest without a seat: show the running match (over one already shown, the new one).
  std::function<void()> onWatch;
};

class NetSession {
public:
  // Makes the ids and joins the room "bv" + code at once. `role` is Host or Guest.
  NetSession(NetMode role, std::string code, Transport& transport, const RandomSource& random,
             std::function<double()> clock, NetCallbacks callbacks);

  // ---- the mesh's reports -------------------------------------------------------------------
  // The hub's roster, and the peer that made the room: a guest takes host words (seats, settings,
  // the start, the world) from that peer alone, whatever the others' ids look like.
  void onRoster(const std::vector<std::string>& ids, const std::string& host = {});
  // The hub will not let this page in (the code is taken, the room is full).
  void onRefused();
  void onPeers(std::vector<PeerReport> peers);
  // A game message from a data channel; `atMs` is when it arrived.
  void onMessage(const std::string& from, const Json& message, double atMs);
  // A game message relayed by the hub; handled only while the sender has no direct `state`
  // channel to this page, but for "bye", which counts once per peer whichever way it comes.
  void onBus(const std::string& from, const Json& message, double atMs);
  // Once per frame: `inPlay` is whether the owner's match is playing or paused. Keeps an idle
  // session heard, and finds the watched peers that have gone quiet.
  void watch(double nowMs, bool inPlay);

  // ---- operations ---------------------------------------------------------------------------
  // Guest: where the secrets that hold its seats are kept (seat_key.hpp); none keeps no seat.
  void useSeatKeys(Storage* storage) { keyStore_ = storage; }
  // Host: start the match if the room holds at least two.
  void requestStart();
  // Host left alone: back to waiting for players in the same room, as before its first start.
  void reopen();
  // Host, as each of its matches starts: seat the room as it is now (less those gone) and tell
  // the guests, with the settings and the tick after which the new match's snapshots come.
  void announceMatch();
  // Host, before each step: the next input of every guest, one per step in the order they were
  // sent; a guest whose inputs have piled up (a burst of late ones, a page that stepped twice)
  // has two stepped in one step until it is back, so that none lags behind for good and none
  // loses its movement. Without a new one the last held state goes on. Sets `lastRemote`,
  // `catchUp` and `steppedSeq`.
  void takeInputs();
  // Host, before each step: a guest whose inputs stopped coming stops acting on the last one.
  void releaseQuietInputs();
  // Host: how long the archer of `slot` waits for a late input before it stands still, in ms.
  double inputWaitMs(int slot) const;
  // Guest: send the input of the step just taken.
  void sendInput(const InputFrame& frame, int aimDir);
  // Host: the message of the world after a step (`state`, captured at the session's `tick`),
  // written against a snapshot every seated guest holds; a `final` one goes whole.
  void packSnapshot(std::string& out, const SnapFrame& state, bool final, bool paused);
  // Host: send a packed snapshot. A `final` one (the step that left "playing") is relayed even
  // inside the relay's 48-ms gap: nothing follows it that could bring its result.
  void sendSnap(std::string_view snapshot, bool final = false);
  void sendPause(bool paused);
  void sendRematch();
  // Host: after a step, clear the press flags of every remote frame (held values stay); they
  // are what the step used, against which the next inputs' presses are found.
  void consumeEdges();
  // Guest: the world to show now, or nothing before the first snapshot; moves the playout clock.
  std::optional<SnapFrame> sample(double nowMs);
  // Guest: a match starts here; snapshots of earlier matches are no longer taken.
  void markMatchStart();
  // Say goodbye and leave the room.
  void close();

  // ---- derived ------------------------------------------------------------------------------
  // Seats given, or the roster while none are, at least 1.
  int seatCount() const;
  // The slot of a peer id, or -1 when it has no seat.
  int seatOf(std::string_view id) const;
  // Guest: whether its host is reached directly; host: whether any guest is.
  bool direct() const;
  // Whether peer `id` is reached over a direct `state` channel.
  bool directTo(std::string_view id) const { return transport_.directTo(id); }
  // A watched peer of the running match has been quiet for a while.
  bool reconnecting() const;
  // Guest: the host's seats are known and hold no seat for this page (it plays the next match).
  bool waitingForSeat() const;
  // Guest: it shows the running match without a seat in it.
  bool watching() const { return waitingForSeat() && started; }
  // The slot this page plays in the running match, -1 while it only watches.
  int playingSlot() const { return watching() ? -1 : localSlot; }
  // Guest: the room's host has gone (no match can follow here).
  bool hostLeft() const { return !isHost() && !hostId_.empty() && gone(hostId_); }
  // Whether any other page is still in the room.
  bool othersPresent() const;
  const MatchMembership& membership() const { return members_; }
  // The round trip of the link that carries the match: a guest's to its host; the host's to
  // the first connected guest, else the last one taken.
  std::optional<double> shownRtt() const;
  // The TURN server that the link of `direct` goes through (for the host: any guest's), or
  // empty when it goes without one.
  std::string turnServer() const;
  // Whether the link to peer `id` carries this page's match: on the host every guest's, on a
  // guest only its host's (links between guests carry none of it).
  bool carriesMatch(std::string_view id) const { return isHost() || id == hostId_; }
  bool isHost() const { return role == NetMode::Host; }
  // A buffer of packing room for the host's snapshot, reused every step.
  std::string& scratch() { return scratch_; }

  // ---- fields -------------------------------------------------------------------------------
  const NetMode role;
  const std::string code;
  std::string status;            // "waiting", "connecting", "connected", "failed", "idle"
  std::string error;             // for the lobby
  std::optional<double> rtt;     // ms, of the first connected peer
  std::string selfId;            // "h" or "g" and seven base-36 characters
  std::vector<PeerReport> peers; // the mesh's latest report
  int roster = 0;                // peers in the hub's latest roster, this one included
  std::vector<std::pair<std::string, int>> seats; // peer id -> slot 0-3
  int localSlot = 0;                              // 0 on the host; 1 on a guest until seats arrive
  Rules matchRules;
  std::string matchMapId = "duel";
  std::optional<ArenaDef> matchDef; // the arena when it is not the built-in duel arena
  int matchKillGoal = 10;
  bool started = false;
  long long seq = 0;                                      // last input sequence number sent (guest)
  long long tick = 0;                                     // last snapshot tick sent (host)
  std::array<InputFrame, 4> lastRemote{};                 // host: the frames the next step uses
  std::array<long long, 4> lastRemoteSeq{-1, -1, -1, -1}; // host: newest input received
  std::array<long long, 4> steppedSeq{};                  // host: the input each slot's step takes
  std::array<bool, 4> waits{}; // host: the slot's archer waits for its late input
  std::array<std::optional<NumberedInput>, 4> catchUp{}; // host: stepped before lastRemote
  OwnPrediction prediction;                              // guest: its own archer's recent steps
  long long reconciledTick = -1;      // guest: the snapshot the prediction last met
  SnapFrame world;                    // host: the world after the last step, reused
  std::deque<SnapFrame> snaps;        // oldest first (guest)
  PlayoutClock playout;               // guest: when the host's world is shown
  double playoutTick = 0;             // guest: the host tick shown by the last sample
  double shownAhead = 0;              // guest: s the last shown world was carried past its data
  long long shownNewest = -1;         // guest: the newest snapshot when it was shown
  double shownAtMs = -1;              // guest: when it was shown
  double lastRelayAt = -1e18;         // ms of the last state message sent by relay
  long long floorTick = -1;           // snapshots at or below this tick belong to earlier matches
  std::vector<std::string> rosterIds; // the hub's latest roster

private:
  double now() const { return clock_ ? clock_() : 0; }
  void handle(const std::string& from, const Json& message, double atMs);
  void takeSettings(const Json& message);
  void followAnnouncement(const Json& message);
  void assignSeats();
  void maybeStart();
  void begin();
  void receiveInput(const std::string& from, const Json& message);
  void receiveSnap(const Json& message, double atMs);
  void sendState(std::string_view message, bool always = false);
  void sendReliable(std::string_view message);
  bool relayNeeded() const;
  std::vector<std::string> seatedGuests() const; // host: seated guests not gone
  std::vector<std::string> stateTargets() const;
  std::string seatsMessage(std::string_view type) const;
  Json seatsJson() const;
  // Host: the start of the running match, tick `k`, with the settings and the seats as they
  // are now; a page that arrives mid-match (or comes back) learns the match from it.
  std::string startMessage(long long k) const;
  void resendStart();
  // Host: a seat's inputs start afresh (a new occupant, or its player back).
  void resetInputs(int slot);
  // Host: the unseated pages that may watch, in the order they came.
  std::vector<std::string> watchers() const;
  void receiveSeatWord(const std::string& from, const Json& message);
  void receiveClaim(const std::string& from, const Json& message);
  // Guest, after each word of its host: name the hash of its seat's secret, or claim a seat
  // held for it, or learn the room has no place for it.
  void speakForSeat();
  // The peers whose silence ends a running match: the host for a guest, the seated guests for
  // the host.
  std::vector<std::string> watched() const;
  void heard(const std::string& id);
  // Peer `id` is gone: it said goodbye (for good), or went quiet or left the roster (until it
  // is heard again). Either ends a running match, once.
  void depart(const std::string& id, bool saidBye);
  bool gone(std::string_view id) const;
  const PeerReport* reportOf(std::string_view id) const;
  bool firstCopy(const std::string& from, const Json& message);
  static void mergeFront(std::deque<std::pair<long long, InputFrame>>& queue);
  static InputFrame withHeldEdges(InputFrame f, const InputFrame& before);

  Transport& transport_;
  std::function<double()> clock_;
  NetCallbacks callbacks_;
  std::string scratch_;
  std::string watcherCopy_; // host: the newest snapshot whole, for watchers, while they need it
  PressHistory presses_;    // guest: presses of its recent inputs
  std::array<InputFrame, 4> stepped_{}; // host: the frames the last step used
  // host: inputs received and not yet stepped, oldest first
  std::array<std::deque<std::pair<long long, InputFrame>>, 4> queued_;
  std::array<int, 4> starved_{}; // host: steps since a guest's last input was taken
  // guest: its inputs the host has not stepped yet, as (sequence, "pv" entry), newest first
  std::deque<std::pair<long long, std::string>> unacked_;
  std::deque<SnapFrame> held_;  // guest: snapshots received lately, by tick, as baselines
  SnapshotBaselines baselines_; // host: snapshots sent lately and who holds them
  long long inputAcked_ = 0;    // guest: the last of its inputs the host has stepped
  // host: inputs each guest's archer may step yet; a new seat starts with a full allowance
  std::array<double, 4> inputCredit_{MaxInputCredit, MaxInputCredit, MaxInputCredit,
                                     MaxInputCredit};
  std::array<double, 4> inputAt_{};     // host: ms of each slot's latest input
  std::array<double, 4> inputJitter_{}; // host: ms, mean deviation of each slot's input arrivals
  std::array<long long, 4> viewTick_{-1, -1, -1, -1};   // host: the host tick each guest shows
  std::vector<std::pair<std::string, double>> heardAt_; // ms each peer was last heard from
  std::vector<std::string> saidBye_;                    // peers whose "bye" has been handled
  std::vector<std::string> silent_;                     // peers counted gone for their silence
  std::string hostId_;                                  // guest: the room's maker, from the hub
  MatchMembership members_;
  Storage* keyStore_ = nullptr;    // guest: keeps the secrets of its seats
  double lastSeatWordAt_ = -1e18;  // guest: ms of its last "seat" or "back"
  double lastSeatCheckAt_ = -1e18; // guest: ms it last asked itself whether to speak for a seat
  bool startWasGo_ = true;         // host: the running match began with "go" (else "rematch")
  bool lostHostQuietly_ = false;   // guest: its match ended when its host went quiet
  bool inPlay_ = false;            // the owner's match is playing or paused
  bool announced_ = false;         // host: a match start has been announced
  long long matchTick_ = -1;       // guest: the tick of the last start it followed
  long long newestSnapTick_ = -1;  // guest: the highest snapshot tick received
  double lastStateAt_ = -1e18;     // ms of the last state message sent
  long long reliableSeq_ = 0;      // number of the last reliable message sent ("q")
  // The numbers of each sender's reliable messages handled lately.
  std::vector<std::pair<std::string, std::deque<double>>> reliableSeen_;
};

// The room name of a code on the hub.
std::string roomName(std::string_view code);
// A fresh room code: a number from 10000 to 99999.
std::string makeRoomCode(const RandomSource& random);
// The digits of typed text, at most five; empty when fewer than five.
std::string joinCodeOf(std::string_view text);

} // namespace belvane
