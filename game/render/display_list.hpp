#pragma once
// The display list: how the core draws without a browser. Renderers append canvas-like
// commands into one float buffer (opcode, then its operands) plus a table of interned strings
// (fonts, filters, texts, composite modes); the page's executor replays the buffer on the
// canvas 2D context in one loop, knowing nothing of the game. Colours travel as four numbers
// so pulsing opacities do not mint a new string every frame. The buffer is reused from frame
// to frame: `clear` keeps its capacity, so a steady scene allocates nothing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

/// A CSS colour as channels 0-255 and alpha 0-1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  [[nodiscard]] constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

/// "#rrggbb" (or "#rgb") to a colour; anything else is opaque black.
constexpr Color hexColor(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  if (hex.size() == 7 && hex[0] == '#') {
    auto byte = [&](std::size_t i) { return float(nibble(hex[i]) * 16 + nibble(hex[i + 1])); };
    return {byte(1), byte(3), byte(5), 1};
  }
  if (hex.size() == 4 && hex[0] == '#') {
    auto dup = [&](std::size_t i) { return float(nibble(hex[i]) * 17); };
    return {dup(1), dup(2), dup(3), 1};
  }
  return {};
}

constexpr Color rgba(float r, float g, float b, float a = 1) {
  return {r, g, b, a};
}

/// Opcodes, in the order the executor's switch lists them. Operands follow each opcode.
enum class Op : std::uint8_t {
  Save,           // -
  Restore,        // -
  SetTransform,   // a b c d e f
  Translate,      // x y
  Rotate,         // radians
  Scale,          // sx sy
  GlobalAlpha,    // alpha (replaces)
  Composite,      // string id ("source-over", "lighter", ...)
  Filter,         // string id ("none" resets)
  Shadow,         // r g b a blur   (blur 0 turns the glow off)
  FillColor,      // r g b a
  StrokeColor,    // r g b a
  LinearGradient, // x0 y0 x1 y1 n, then n × (offset r g b a); becomes the fill style
  RadialGradient, // x0 y0 r0 x1 y1 r1 n, then n × (offset r g b a); becomes the fill style
  FillRect,       // x y w h
  StrokeRect,     // x y w h
  BeginPath,      // -
  MoveTo,         // x y
  LineTo,         // x y
  Arc,            // x y radius start end counterclockwise(0/1)
  Ellipse,        // x y rx ry rotation start end counterclockwise(0/1)
  Rect,           // x y w h (adds to the path)
  ClosePath,      // -
  Fill,           // -
  FillEvenOdd,    // -
  Stroke,         // -
  LineWidth,      // width
  LineCap,        // 0 butt, 1 round, 2 square
  LineJoin,       // 0 miter, 1 round, 2 bevel
  LineDash,       // n, then n lengths (n = 0 solid)
  Font,           // string id
  TextAlign,      // 0 left, 1 center, 2 right
  FillText,       // string id, x, y
  Smoothing,      // 0/1
  Sprite,         // sheet frame x y w h mirrored alpha(-1 keep) filter(string id, -1 keep)
  Image,          // picture x y w h r g b a (stretched; filled with the colour when not loaded)
  Clip,           // - (intersects the clip with the current path)
  Layer,          // keyHigh keyLow x y w h n: the next n numbers draw the layer (see beginLayer)
  Stamp,          // keyHigh keyLow x y w h n: as Layer, for a picture that moves (see beginStamp)
};

/// A layer's key: a hash (FNV-1a) of everything its picture depends on.
class LayerKey {
public:
  LayerKey& add(double value) {
    const float f = float(value);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&f);
    for (std::size_t i = 0; i < sizeof f; ++i) mix(bytes[i]);
    return *this;
  }
  LayerKey& add(std::string_view text) {
    for (const char c : text) mix(static_cast<unsigned char>(c));
    mix(0);
    return *this;
  }
  [[nodiscard]] std::uint32_t value() const { return hash_; }

private:
  void mix(unsigned char byte) { hash_ = (hash_ ^ byte) * 16777619u; }
  std::uint32_t hash_ = 2166136261u;
};

enum class Cap : std::uint8_t { Butt, Round, Square };
enum class Join : std::uint8_t { Miter, Round, Bevel };
enum class Align : std::uint8_t { Left, Center, Right };

struct GradientStop {
  float offset;
  Color color;
};

class DisplayList {
public:
  /// Empties the list for a new frame, keeping the memory of both tables.
  void clear();

  [[nodiscard]] const std::vector<float>& buffer() const { return ops_; }
  [[nodiscard]] std::span<const std::string> strings() const { return {strings_.data(), used_}; }
  /// Every string of this frame joined by '\x1f', for one crossing to the page.
  [[nodiscard]] std::string joinedStrings() const;
  /// Number of commands appended since the last clear.
  [[nodiscard]] int commandCount() const { return commands_; }

  void save() { op(Op::Save); }
  void restore() { op(Op::Restore); }
  void setTransform(float a, float b, float c, float d, float e, float f);
  void translate(float x, float y);
  void rotate(float radians);
  void scale(float sx, float sy);
  void globalAlpha(float alpha);
  void composite(std::string_view mode);
  void filter(std::string_view css);
  void shadow(Color color, float blur);
  void noShadow() { shadow({0, 0, 0, 0}, 0); }
  void fillColor(Color color);
  void strokeColor(Color color);
  void linearGradient(float x0, float y0, float x1, float y1,
                      std::initializer_list<GradientStop> stops);
  void radialGradient(float x0, float y0, float r0, float x1, float y1, float r1,
                      std::initializer_list<GradientStop> stops);
  void fillRect(float x, float y, float w, float h);
  void strokeRect(float x, float y, float w, float h);
  void beginPath() { op(Op::BeginPath); }
  void moveTo(float x, float y);
  void lineTo(float x, float y);
  void arc(float x, float y, float radius, float start, float end, bool counterclockwise = false);
  void ellipse(float x, float y, float rx, float ry, float rotation, float start, float end,
               bool counterclockwise = false);
  void rect(float x, float y, float w, float h);
  void closePath() { op(Op::ClosePath); }
  void fill() { op(Op::Fill); }
  void fillEvenOdd() { op(Op::FillEvenOdd); }
  void stroke() { op(Op::Stroke); }
  void lineWidth(float width);
  void lineCap(Cap cap);
  void lineJoin(Join join);
  void lineDash(std::initializer_list<float> lengths);
  void font(std::string_view css);
  void textAlign(Align align);
  void fillText(std::string_view text, float x, float y);
  void smoothing(bool on);
  /// Frame `frame` of sprite sheet `sheet` into a box; alpha < 0 and an empty filter keep the
  /// context's own. The executor fills the box "#7ec8c4" when the sheet is not loaded.
  void sprite(int sheet, int frame, float x, float y, float w, float h, bool mirrored,
              float alpha = -1, std::string_view filter = {});
  /// A whole picture stretched into a box, or the box filled with `fallback` when not loaded.
  void image(int picture, float x, float y, float w, float h, Color fallback);

  void clip() { op(Op::Clip); }

  /// Opens a layer: the commands up to `endLayer` draw, inside the box (x, y, w, h), a picture
  /// that is the same whenever `key` is. The executor may draw them once into a surface and
  /// show that surface again while the key and the transform stay, skipping the commands. So
  /// a layer leaves the state as it found it (save ... restore), sets every style it uses, and
  /// starts where the state is the default but for the transform.
  [[nodiscard]] std::size_t beginLayer(std::uint32_t key, float x, float y, float w, float h);
  void endLayer(std::size_t opened);
  /// Opens a stamp: a small layer that moves. Its picture is the same whenever `key` is, wherever
  /// the box lies, so the executor may draw it once and show it at any position, a fraction of a
  /// pixel included (resampled, which softens it a little: meant for glows). Shown under the
  /// context's opacity and composite, like a layer. Closed by `endLayer`.
  [[nodiscard]] std::size_t beginStamp(std::uint32_t key, float x, float y, float w, float h);

  /// Id of a string in this frame's table, adding it once.
  int intern(std::string_view text);

private:
  void op(Op code) {
    ops_.push_back(float(code));
    ++commands_;
  }
  std::size_t openRun(Op code, std::uint32_t key, float x, float y, float w, float h);
  void push(float value) { ops_.push_back(value); }
  void push(Color c) { ops_.insert(ops_.end(), {c.r, c.g, c.b, c.a}); }

  std::vector<float> ops_;
  std::vector<std::string> strings_; // slots beyond used_ keep their memory for reuse
  std::size_t used_ = 0;
  int commands_ = 0;
};

} // namespace belvane
