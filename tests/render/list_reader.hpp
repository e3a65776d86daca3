/*
 * Turns the flat float buffer of a display list back into separate commands that tests can index
 * and search. Decoding walks the buffer once from the front: the opcode decides how many floats
 * belong to it, either from a fixed table or from a count among its own operands. The filters and
 * colour checks then work on the decoded commands, which hold copies and so survive a later clear
 * of the list. Looking up a text is different: it needs the list itself, with the strings of the
 * same frame.
 */
#pragma once
// Test helpers that read a display list back: the buffer decoded into commands with their
// operands, and small queries over them (commands of one opcode, sprites of a sheet, strings).
#include "game/render/display_list.hpp"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace belvane::test {

struct Command {
  Op op;
  std::vector<float> args;
  // Uses at, so asking for an operand the command lacks throws instead of reading past the end.
  float operator[](std::size_t i) const { return args.at(i); }
};

// Operand count of an opcode whose size does not depend on its operands.
inline std::size_t fixedOperands(Op op) {
  switch (op) {
  case Op::Save:
  case Op::Restore:
  case Op::BeginPath:
  case Op::ClosePath:
  case Op::Fill:
  case Op::FillEvenOdd:
  case Op::Stroke:
  case Op::Clip:
    return 0;
  case Op::Rotate:
  case Op::GlobalAlpha:
  case Op::Composite:
  case Op::Filter:
  case Op::LineWidth:
  case Op::LineCap:
  case Op::LineJoin:
  case Op::Font:
  case Op::TextAlign:
  case Op::Smoothing:
    return 1;
  case Op::Translate:
  case Op::Scale:
  case Op::MoveTo:
  case Op::LineTo:
    return 2;
  case Op::FillText:
    return 3;
  case Op::FillColor:
  case Op::StrokeColor:
  case Op::FillRect:
  case Op::StrokeRect:
  case Op::Rect:
    return 4;
  case Op::Shadow:
    return 5;
  case Op::SetTransform:
  case Op::Arc:
    return 6;
  case Op::Layer:
  case Op::Stamp:
    return 7;
  case Op::Ellipse:
    return 8;
  case Op::Sprite:
  case Op::Image:
    return 9;
  case Op::LinearGradient:
  case Op::RadialGradient:
  case Op::LineDash:
    break;
  }
  // Reached by the three opcodes that carry their own count, and by a value that names no opcode,
  // which would otherwise make the walk lose its place.
  throw std::logic_error("variable-size opcode");
}

inline std::vector<Command> decode(const DisplayList& list) {
  const std::vector<float>& buf = list.buffer();
  std::vector<Command> out;
  std::size_t i = 0;
  while (i < buf.size()) {
    const Op op = static_cast<Op>(static_cast<int>(buf[i++]));
    std::size_t n = 0;
    if (op == Op::LinearGradient) {
      // Four coordinates and the stop count, then five floats a stop (offset and colour): two
      // stops make 5 + 10 = 15 operands.
      n = 5 + 5 * static_cast<std::size_t>(buf.at(i + 4));
    } else if (op == Op::RadialGradient) {
      // Two circles take six floats and the count is the seventh, so one stop makes 12 operands.
      n = 7 + 5 * static_cast<std::size_t>(buf.at(i + 6));
    } else if (op == Op::LineDash) {
      // The count itself plus that many dash lengths: {4, 2} takes 3 operands.
      n = 1 + static_cast<std::size_t>(buf.at(i));
    } else {
      // For Layer and Stamp this covers the header alone; the commands they enclose follow in the
      // result as ordinary entries.
      n = fixedOperands(op);
    }
    if (i + n > buf.size()) throw std::out_of_range("truncated display list");
    out.push_back({op, std::vector<float>(buf.begin() + long(i), buf.begin() + long(i + n))});
    i += n;
  }
  return out;
}

inline std::vector<Command> withOp(const std::vector<Command>& cmds, Op op) {
  std::vector<Command> out;
  for (const Command& c : cmds) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

// Sprite commands drawing one of the given sheets.
inline std::vector<Command> spritesOf(const std::vector<Command>& cmds,
                                      std::initializer_list<int> sheets) {
  std::vector<Command> out;
  for (const Command& c : cmds) {
    if (c.op != Op::Sprite) continue;
    for (int s : sheets) {
      // The inner loop does not stop at a match, so name each sheet once or its sprites are
      // returned twice.
      if (int(c[0]) == s) out.push_back(c);
    }
  }
  return out;
}

// Compares four operands starting at the given index. Channels must be equal, while opacity may
// differ by less than 1e-4. The command must have all four operands, or the access throws.
inline bool sameColor(const Command& c, Color color, std::size_t at = 0) {
  return c[at] == color.r && c[at + 1] == color.g && c[at + 2] == color.b &&
         std::abs(c[at + 3] - color.a) < 1e-4f;
}

// Fill or stroke colour commands of exactly this colour.
inline int countColor(const std::vector<Command>& cmds, Op op, Color color) {
  int n = 0;
  // The opcode is tested first, so the colour operands of a shorter command are not read. Each
  // match adds 1.
  for (const Command& c : cmds) n += c.op == op && sameColor(c, color);
  return n;
}

inline std::string text(const DisplayList& list, float id) {
  // A negative id marks an operand without a string, such as a sprite with no filter of its own,
  // and reads as empty text.
  if (id < 0) return {};
  return std::string(list.strings()[static_cast<std::size_t>(id)]);
}

} // namespace belvane::test
