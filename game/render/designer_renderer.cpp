/*
 * Paints the level editor's state as one back-to-front pass of display-list commands, so whatever
 * drawDesigner calls later covers what came before: the arena's contents first, then the editing
 * marks, then the text. The helpers only read the editor and share nothing but the list, whose
 * styles persist from one command to the next. Each helper therefore sets the colours, widths and
 * fonts it draws with, and those that change the dash pattern or the global opacity put it back
 * before they return.
 */
#include "game/render/designer_renderer.hpp"

#include "game/model/constants.hpp"
#include "game/render/css_color.hpp"
#include "game/render/draw_util.hpp"
#include "game/render/picture_list.hpp"
#include "game/render/round_rect.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace belvane {
namespace {

constexpr Color Ink = hexColor("#f2f0eb");
constexpr Color Accent = hexColor("#7ec8c4");
constexpr Color Coral = hexColor("#c96b56");
constexpr Color PitLine = rgba(142, 207, 224, 0.7f);
constexpr float OtherWaveAlpha = 0.28f; // waves other than the one being edited
constexpr std::string_view LabelFont = "700 11px Outfit, sans-serif";
constexpr std::string_view PitFont = "600 10px Outfit, sans-serif";
constexpr std::string_view StampFont = "600 9px Outfit, sans-serif";
constexpr std::string_view ReadoutFont = "600 11px Outfit, sans-serif";

// Slot labels and enemy stamp labels (the first three letters of the kind in capitals).
constexpr std::array<std::string_view, 4> SlotLabels{"P1", "P2", "P3", "P4"};

// The result is a view into `buf`, so it holds only until the next call with the same buffer. A
// kind shorter than three letters gives a shorter label, and characters outside a-z pass
// unchanged.
std::string_view stampLabel(std::string_view kind, std::array<char, 4>& buf) {
  std::size_t n = 0;
  for (; n < 3 && n < kind.size(); ++n) {
    const char c = kind[n];
    buf[n] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return {buf.data(), n};
}

void drawBackground(DisplayList& list, const ArenaDef& def) {
  list.image(backgroundIndex(def.bg), 0, 0, f32(ArenaW), f32(ArenaH), hexColor("#0c1016"));
  // A dark veil over the picture, so that the pieces and marks stand out from it.
  list.fillColor(rgba(8, 9, 12, 0.22f));
  list.fillRect(0, 0, f32(ArenaW), f32(ArenaH));
}

void drawGrid(DisplayList& list, const LevelEditor& e) {
  if (!e.showGrid) return;
  // The floor of 8 also keeps the loops below finite: a step of zero would never advance x or y.
  const double step = std::max(8.0, e.grid);
  list.strokeColor(rgba(242, 240, 235, 0.05f));
  list.lineWidth(1);
  list.beginPath();
  for (double x = 0; x <= ArenaW; x += step) {
    // Half a unit in, a line of width 1 fills one column of units instead of straddling two.
    list.moveTo(f32(x + 0.5), 0);
    list.lineTo(f32(x + 0.5), f32(ArenaH));
  }
  for (double y = 0; y <= ArenaH; y += step) {
    list.moveTo(0, f32(y + 0.5));
    list.lineTo(f32(ArenaW), f32(y + 0.5));
  }
  list.stroke();
  if (!e.mirror) return;
  list.strokeColor(rgba(126, 200, 196, 0.35f));
  list.lineDash({6, 6});
  list.beginPath();
  list.moveTo(f32(MirrorAxis + 0.5), 0);
  list.lineTo(f32(MirrorAxis + 0.5), f32(ArenaH));
  list.stroke();
  // The dash pattern would otherwise carry over to the outlines drawn later.
  list.lineDash({});
}

void drawPits(DisplayList& list, const ArenaDef& def) {
  list.lineWidth(1);
  list.font(PitFont);
  list.textAlign(Align::Left);
  for (const PitDef& p : def.pits) {
    const float x = f32(p.x), y = f32(p.y), w = f32(p.w), h = f32(p.h);
    list.fillColor(rgba(18, 36, 52, 0.7f));
    list.fillRect(x, y, w, h);
    list.strokeColor(PitLine);
    // The inset keeps the stroke inside the pit: its centre runs from x + 0.5 to x + w - 0.5, so
    // its edges fall on x and x + w.
    list.strokeRect(x + 0.5f, y + 0.5f, w - 1, h - 1);
    list.fillColor(rgba(142, 207, 224, 0.8f));
    list.fillText("PIT", x + 6, y + 14);
  }
}

void drawPlatform(DisplayList& list, const PlatformDef& p, const FloorThemeColors& theme) {
  // A platform without a kind of its own takes the default for its one-way flag. Ice and wood then
  // have fixed colours, and any other kind takes the theme's.
  const std::string_view kind = p.kind.empty() ? defaultKind(p.oneWay) : std::string_view(p.kind);
  const bool ice = kind == "ice", wood = kind == "wood";
  const float x = f32(p.x), y = f32(p.y), w = f32(p.w), h = f32(p.h);
  list.fillColor(ice    ? hexColor("#3a6a78")
                 : wood ? hexColor("#5c3a24")
                        : parseCssColor(theme.plat));
  roundRectPath(list, x, y, w, h, ice || wood ? 5.f : 2.f);
  list.fill();
  list.fillColor(ice ? hexColor("#9ed7e4") : wood ? hexColor("#c48a52") : parseCssColor(theme.top));
  // The lighter cap covers the top 5 units of the body, whatever the platform's height.
  roundRectPath(list, x, y, w, 5, 4);
  list.fill();
  if (p.trap && *p.trap == "crack") {
    list.strokeColor(rgba(20, 12, 8, 0.6f));
    list.lineWidth(1.5f);
    list.beginPath();
    list.moveTo(x + 6, y + 2);
    list.lineTo(x + 0.5f * w, y + h);
    list.moveTo(x + 0.4f * w, y);
    list.lineTo(x + w - 8, y + h);
    list.stroke();
  } else if (p.trap && *p.trap == "nova") {
    list.fillColor(rgba(142, 207, 224, 0.35f));
    list.fillRect(x + 2, y - 3, w - 4, 4);
  }
}

void drawSpawns(DisplayList& list, const ArenaDef& def, ColourVision vision) {
  // The array index is the slot number, which picks both the colour and the label, so unset points
  // are skipped in the loop rather than packed out.
  const std::array<std::optional<SpawnPoint>, 4> points{def.p1, def.p2, def.p3, def.p4};
  list.font(LabelFont);
  list.textAlign(Align::Left);
  list.lineWidth(2);
  for (std::size_t slot = 0; slot < points.size(); ++slot) {
    if (!points[slot]) continue;
    const float x = f32(points[slot]->x), y = f32(points[slot]->y);
    const Color c = parseCssColor(playerColor(int(slot), vision).hex);
    list.fillColor(c.withAlpha(0.35f));
    list.fillRect(x, y, f32(SpawnBoxW), f32(SpawnBoxH));
    list.strokeColor(c);
    list.strokeRect(x + 0.5f, y + 0.5f, f32(SpawnBoxW) - 1, f32(SpawnBoxH) - 1);
    list.fillColor(c);
    list.fillText(SlotLabels[slot], x, y - 4);
  }
}

void drawWaves(DisplayList& list, const LevelEditor& e) {
  list.font(StampFont);
  list.textAlign(Align::Left);
  list.lineWidth(1);
  std::array<char, 4> buf{};
  const float s = f32(StampSize);
  for (std::size_t n = 0; n < e.def.waves.size(); ++n) {
    // The global opacity multiplies each colour's own alpha: the 0.45 stamp fill of another wave
    // shows at 0.45 * 0.28, about 0.13.
    list.globalAlpha(int(n) == e.wave ? 1.f : OtherWaveAlpha);
    for (const WaveSpawn& spawn : e.def.waves[n]) {
      const float x = f32(spawn.x), y = f32(spawn.y);
      list.fillColor(rgba(201, 107, 86, 0.45f));
      list.fillRect(x, y, s, s);
      list.strokeColor(Coral);
      list.strokeRect(x + 0.5f, y + 0.5f, s - 1, s - 1);
      list.fillColor(Ink);
      // One buffer can serve every stamp because fillText copies the label into the list's string
      // table at once.
      list.fillText(stampLabel(spawn.kind, buf), x + 2, y + 18);
    }
  }
  // Without this, a dimmed last wave would leave all the later marks dimmed too.
  list.globalAlpha(1);
}

void drawHover(DisplayList& list, const LevelEditor& e) {
  // While a rectangle is being dragged out, the hover outline would only compete with it.
  if (!e.hovered || e.drawing) return;
  const std::optional<EditorRect> b = e.box(*e.hovered);
  if (!b) return;
  list.strokeColor(rgba(242, 240, 235, 0.35f));
  list.lineWidth(1);
  list.strokeRect(f32(b->x - 1), f32(b->y - 1), f32(b->w + 2), f32(b->h + 2));
}

void drawRubberBand(DisplayList& list, const LevelEditor& e) {
  if (!e.drawing) return;
  const EditorRect& r = *e.drawing;
  const float x = f32(r.x), y = f32(r.y), w = f32(r.w), h = f32(r.h);
  list.fillColor(rgba(126, 200, 196, 0.12f));
  list.fillRect(x, y, w, h);
  list.strokeColor(rgba(126, 200, 196, 0.95f));
  list.lineWidth(1);
  list.lineDash({4, 3});
  list.strokeRect(x, y, w, h);
  list.lineDash({});
  if (e.mirror) {
    list.strokeColor(rgba(126, 200, 196, 0.45f));
    // The reflected left edge is the arena width less the original right edge: with x = 100 and w
    // = 60 it lies at ArenaW - 160. It is drawn after the dash reset, so the twin is solid and
    // fainter.
    list.strokeRect(f32(ArenaW - r.x - r.w), y, w, h);
  }
}

void drawSelection(DisplayList& list, const LevelEditor& e) {
  if (!e.selected) return;
  const std::optional<EditorRect> b = e.box(*e.selected);
  if (!b) return;
  list.strokeColor(Ink);
  list.lineWidth(2);
  // Grown by 2 on each side with a stroke 2 wide, the frame covers 1 to 3 units outside the piece
  // and leaves a gap of one unit around it.
  list.strokeRect(f32(b->x - 2), f32(b->y - 2), f32(b->w + 4), f32(b->h + 4));
  // Only platforms and pits show handles; other selected pieces get the frame alone.
  if (e.selected->t != PieceKind::Plat && e.selected->t != PieceKind::Pit) return;
  // A square centred on each handle point, big enough on screen to be taken by a finger.
  const float size = f32(e.handleBox);
  list.fillColor(Ink);
  for (const EditorHandle& h : handles(*b)) {
    list.fillRect(f32(h.x) - size / 2, f32(h.y) - size / 2, size, size);
  }
}

void drawCursor(DisplayList& list, const LevelEditor& e) {
  // Beside the arena the page shows through: no lines there.
  if (e.hover.x < 0 || e.hover.x > ArenaW || e.hover.y < 0 || e.hover.y > ArenaH) return;
  const float x = f32(e.hover.x), y = f32(e.hover.y);
  list.strokeColor(rgba(242, 240, 235, 0.4f));
  list.lineWidth(1);
  list.beginPath();
  list.moveTo(x, 0);
  list.lineTo(x, f32(ArenaH));
  list.moveTo(0, y);
  list.lineTo(f32(ArenaW), y);
  list.stroke();
}

void drawReadout(DisplayList& list, const LevelEditor& e) {
  // The integer parts of the snapped cursor position; clamped so the text stays short.
  const auto whole = [](double v) { return long(std::trunc(std::clamp(v, -1e9, 1e9))); };
  std::array<char, 48> buf{};
  // The clamp bounds the longest text, "-1000000000, -1000000000", to 24 characters, so it fits
  // the buffer and `n` is the true length. It also keeps the conversion to long in range where
  // long has 32 bits.
  const int n =
      std::snprintf(buf.data(), buf.size(), "%ld, %ld", whole(e.hover.x), whole(e.hover.y));
  list.font(ReadoutFont);
  list.textAlign(Align::Left);
  list.fillColor(Ink);
  list.fillText({buf.data(), std::size_t(std::max(0, n))}, 12, 530);
  if (e.statusT > 0 && !e.status.empty()) {
    // The note stays opaque while statusT is 1 or more, then fades in step with it: 0.4 left gives
    // alpha 0.4.
    list.fillColor(Accent.withAlpha(f32(std::min(1.0, e.statusT))));
    list.fillText(e.status, 12, 514);
  }
}

} // namespace

void drawDesigner(DisplayList& list, const LevelEditor& e, ColourVision vision) {
  drawBackground(list, e.def);
  drawGrid(list, e);
  drawPits(list, e.def);
  // Looked up once, as all platforms of an arena share the theme.
  const FloorThemeColors& theme = floorTheme(e.def.theme);
  for (const PlatformDef& p : e.def.platforms) drawPlatform(list, p, theme);
  drawSpawns(list, e.def, vision);
  drawWaves(list, e);
  drawHover(list, e);
  drawRubberBand(list, e);
  drawSelection(list, e);
  drawCursor(list, e);
  drawReadout(list, e);
}

} // namespace belvane
