#pragma once
// The one record of every body in play: archers and enemies share it. Having a slot (0-3) is
// what marks an archer; enemies carry slot -1 and their kind. Timers are seconds counted down
// once per tick and never below 0; a timer is active while above 0.
#include <array>
#include <string_view>

namespace belvane {

enum class Anim { Idle, Run, Jump, Shoot };
std::string_view animId(Anim anim); // "idle", "run", "jump", "shoot"

struct Actor {
  // common
  int id = 0;                 // from the simulation's id sequence; arrows name owners by it
  double x = 0, y = 0;        // units, top-left corner of the body box
  double w = 0, h = 0;        // units, body size
  double vx = 0, vy = 0;      // units/s; negative vy is upwards
  int facing = 1;             // +1 right, -1 left
  int hp = 0, maxHp = 0;      // hit points now and at most
  bool grounded = false;      // standing on a platform after the last move
  double coyote = 0;          // s of ground coyote time left
  double jumpBuf = 0;         // s of buffered jump press left
  int jumpsLeft = 3;          // jumps left before touching the ground again
  int jumps = 0;              // jumps started this match (read by automation and tests)
  bool airJumps = false;      // jumpsLeft was given in the air (the pit lottery's Launch): all
                              // are air jumps, kept until the archer lands or wall-jumps
  double invuln = 0;          // s of invulnerability left
  double flash = 0;           // s of hit flash left
  Anim anim = Anim::Idle;     // animation
  int frame = 0;              // animation frame 0-3
  double frameT = 0;          // s spent on the frame
  double squash = 1;          // drawn height factor, eases back to 1
  bool dead = false;          // out of play
  double hurtT = 0;           // s of hurt pose; also the shrinking arena's damage timer
  double slow = 0;            // s of frost slowness left
  double wrapCd = 0;          // s before the next vertical wrap may happen
  int wall = 0, lastWall = 0; // wall touched now / last: -1 left, +1 right, 0 none
  double wallCoyote = 0;      // s of wall coyote time left
  double wallLock = 0;        // s of wall lock left after a wall jump
  // Where the archer is drawn, relative to where it is: a guest's own archer put right by the
  // host is drawn from where it was seen, easing over `nudgeT` seconds to where it now is.
  double nudgeX = 0, nudgeY = 0;
  double nudgeT = 0;

  // archer (slot >= 0)
  int slot = -1;             // player slot 0-3; -1 for an enemy
  bool isAi = false;         // steered by the rival AI
  std::string_view arrow;    // selected arrow kind (ArrowTable storage)
  double cooldown = 0;       // s until the next shot may leave
  double dodgeT = 0;         // s of dodge left
  double dodgeCd = 0;        // s until the next dodge is allowed
  double aimX = 1, aimY = 0; // aim as a unit vector
  int aimDir = 0;            // index of the aim in AimDirs
  int stocks = 0;            // lives left
  long long score = 0;       // points credited to this archer
  int kills = 0;             // archers killed
  int streak = 0;            // kills since the last death
  double spawnT = 0;         // s of spawn delay: no moving, no being hit, not targeted
  double aiT = 0;            // s since the AI's last decision to shoot
  bool hasGold = false;      // holds the golden arrow
  bool phoenix = false;      // the one-time revival is still available
  bool away = false;         // online: its player left the match; out of play, not counted

  // enemy (slot -1)
  std::string_view kind; // enemy kind id (EnemyKinds storage)
  double think = 0;      // s to the next hop or leap (slime, imp); no floor
  double shootCd = 0;    // s to the next shot (skeleton, rival)
  bool king = false;     // the boss of the climb's top
  int kingHits = 0;      // stomps counted on the king, 0-4
  double kingHitT = 0;   // s until the king's stomp count lapses

  bool isArcher() const { return slot >= 0; }
  double cx() const { return x + w / 2; } // body centre
  double cy() const { return y + h / 2; }
};

// Per enemy kind: EnemyHp, EnemySize, the speed-cap base of the walkers and bat, kill points.
struct EnemyStats {
  std::string_view kind;
  int hp;          // hit points (one more above difficulty 6)
  double w, h;     // units
  double speedCap; // units/s before the difficulty factor (0: the kind has no cap)
  int points;      // kill points passed to onKill
};

inline constexpr std::array<EnemyStats, 6> EnemyTable{{
    {"slime", 2, 28, 24, 0, 80},
    {"bat", 1, 30, 22, 65, 80},
    {"skeleton", 3, 22, 36, 55, 80},
    {"imp", 2, 22, 28, 0, 80},
    {"golem", 8, 44, 52, 35, 250},
    {"rival", 5, 22, 36, 55, 200},
}};

// The row of an enemy kind, or nullptr for an unknown kind.
const EnemyStats* findEnemyStats(std::string_view kind);
// Kill points of an enemy: 250 golem, 200 rival, 80 any other.
int killPoints(const Actor& enemy);

} // namespace belvane
