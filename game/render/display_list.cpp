/*
 * Encodes each drawing call as an opcode followed by its operands, all floats in one flat buffer.
 * Text goes through `intern` into a string table, and only its index enters the buffer. The buffer
 * has no separators, so a reader relies on the operand order and count written here matching the
 * Op table; variable-length commands write their count first. Layers and stamps wrap a run of
 * ordinary commands, and their length is filled in once the run is closed.
 */
#include "game/render/display_list.hpp"

namespace belvane {

// The strings themselves stay in place and only `used_` drops to zero, so their memory can be
// reused. Ids and layer positions from before the call no longer hold.
void DisplayList::clear() {
  ops_.clear();
  used_ = 0;
  commands_ = 0;
}

// Pieces appear in id order, so splitting at the separator gives back a table indexed by id.
std::string DisplayList::joinedStrings() const {
  std::string joined;
  for (std::size_t i = 0; i < used_; ++i) {
    if (i) joined += '\x1f';
    joined += strings_[i];
  }
  return joined;
}

int DisplayList::intern(std::string_view text) {
  // A frame holds a few dozen strings at most: a linear scan beats hashing and allocates nothing.
  for (std::size_t i = 0; i < used_; ++i) {
    if (strings_[i] == text) return int(i);
  }
  // Slots left from earlier frames are overwritten first: with used_ = 2 and five stored strings,
  // the new text replaces slot 2, and 2 is returned as its id.
  if (used_ < strings_.size()) {
    strings_[used_].assign(text);
  } else {
    strings_.emplace_back(text);
  }
  return int(used_++);
}

void DisplayList::setTransform(float a, float b, float c, float d, float e, float f) {
  op(Op::SetTransform);
  ops_.insert(ops_.end(), {a, b, c, d, e, f});
}

void DisplayList::translate(float x, float y) {
  op(Op::Translate);
  ops_.insert(ops_.end(), {x, y});
}

void DisplayList::rotate(float radians) {
  op(Op::Rotate);
  push(radians);
}

void DisplayList::scale(float sx, float sy) {
  op(Op::Scale);
  ops_.insert(ops_.end(), {sx, sy});
}

void DisplayList::globalAlpha(float alpha) {
  op(Op::GlobalAlpha);
  push(alpha);
}

void DisplayList::composite(std::string_view mode) {
  op(Op::Composite);
  push(float(intern(mode)));
}

void DisplayList::filter(std::string_view css) {
  op(Op::Filter);
  // Here an empty text resets the filter, whereas in `sprite` it keeps the current one.
  push(float(intern(css.empty() ? std::string_view("none") : css)));
}

void DisplayList::shadow(Color color, float blur) {
  op(Op::Shadow);
  push(color);
  push(blur);
}

void DisplayList::fillColor(Color color) {
  op(Op::FillColor);
  push(color);
}

void DisplayList::strokeColor(Color color) {
  op(Op::StrokeColor);
  push(color);
}

void DisplayList::linearGradient(float x0, float y0, float x1, float y1,
                                 std::initializer_list<GradientStop> stops) {
  op(Op::LinearGradient);
  // The stop count comes before the stops because each adds five numbers: two stops make 5 + 10
  // operands.
  ops_.insert(ops_.end(), {x0, y0, x1, y1, float(stops.size())});
  for (const GradientStop& stop : stops) {
    push(stop.offset);
    push(stop.color);
  }
}

void DisplayList::radialGradient(float x0, float y0, float r0, float x1, float y1, float r1,
                                 std::initializer_list<GradientStop> stops) {
  op(Op::RadialGradient);
  ops_.insert(ops_.end(), {x0, y0, r0, x1, y1, r1, float(stops.size())});
  for (const GradientStop& stop : stops) {
    push(stop.offset);
    push(stop.color);
  }
}

void DisplayList::fillRect(float x, float y, float w, float h) {
  op(Op::FillRect);
  ops_.insert(ops_.end(), {x, y, w, h});
}

void DisplayList::strokeRect(float x, float y, float w, float h) {
  op(Op::StrokeRect);
  ops_.insert(ops_.end(), {x, y, w, h});
}

void DisplayList::moveTo(float x, float y) {
  op(Op::MoveTo);
  ops_.insert(ops_.end(), {x, y});
}

void DisplayList::lineTo(float x, float y) {
  op(Op::LineTo);
  ops_.insert(ops_.end(), {x, y});
}

void DisplayList::arc(float x, float y, float radius, float start, float end,
                      bool counterclockwise) {
  op(Op::Arc);
  ops_.insert(ops_.end(), {x, y, radius, start, end, counterclockwise ? 1.f : 0.f});
}

void DisplayList::ellipse(float x, float y, float rx, float ry, float rotation, float start,
                          float end, bool counterclockwise) {
  op(Op::Ellipse);
  ops_.insert(ops_.end(), {x, y, rx, ry, rotation, start, end, counterclockwise ? 1.f : 0.f});
}

void DisplayList::rect(float x, float y, float w, float h) {
  op(Op::Rect);
  ops_.insert(ops_.end(), {x, y, w, h});
}

void DisplayList::lineWidth(float width) {
  op(Op::LineWidth);
  push(width);
}

void DisplayList::lineCap(Cap cap) {
  op(Op::LineCap);
  push(float(cap));
}

void DisplayList::lineJoin(Join join) {
  op(Op::LineJoin);
  push(float(join));
}

void DisplayList::lineDash(std::initializer_list<float> lengths) {
  op(Op::LineDash);
  // An empty list writes a count of 0 and nothing more, which means solid lines.
  push(float(lengths.size()));
  ops_.insert(ops_.end(), lengths);
}

void DisplayList::font(std::string_view css) {
  op(Op::Font);
  push(float(intern(css)));
}

void DisplayList::textAlign(Align align) {
  op(Op::TextAlign);
  push(float(align));
}

void DisplayList::fillText(std::string_view text, float x, float y) {
  op(Op::FillText);
  ops_.insert(ops_.end(), {float(intern(text)), x, y});
}

void DisplayList::smoothing(bool on) {
  op(Op::Smoothing);
  push(on ? 1.f : 0.f);
}

void DisplayList::sprite(int sheet, int frame, float x, float y, float w, float h, bool mirrored,
                         float alpha, std::string_view filter) {
  op(Op::Sprite);
  // Ids start at 0, so "no filter given" needs a negative marker.
  const float filterId = filter.empty() ? -1.f : float(intern(filter));
  ops_.insert(ops_.end(),
              {float(sheet), float(frame), x, y, w, h, mirrored ? 1.f : 0.f, alpha, filterId});
}

void DisplayList::image(int picture, float x, float y, float w, float h, Color fallback) {
  op(Op::Image);
  ops_.insert(ops_.end(), {float(picture), x, y, w, h});
  push(fallback);
}

std::size_t DisplayList::beginLayer(std::uint32_t key, float x, float y, float w, float h) {
  return openRun(Op::Layer, key, x, y, w, h);
}

std::size_t DisplayList::beginStamp(std::uint32_t key, float x, float y, float w, float h) {
  return openRun(Op::Stamp, key, x, y, w, h);
}

std::size_t DisplayList::openRun(Op code, std::uint32_t key, float x, float y, float w, float h) {
  op(code);
  // The key in two halves: a float holds 24 bits exactly.
  ops_.insert(ops_.end(), {float(key >> 16), float(key & 0xffffu), x, y, w, h, 0.f});
  return ops_.size();
}

// Closes layers and stamps alike. `opened` must be the value returned by the matching begin call
// since the last clear. In an empty list the header takes 8 floats, so `opened` is 8; one fillRect
// adds 5, and slot 7 receives 13 - 8 = 5. The length counts floats, not commands. An index is kept
// rather than a pointer because the buffer may move as it grows.
void DisplayList::endLayer(std::size_t opened) {
  ops_[opened - 1] = float(ops_.size() - opened);
}

} // namespace belvane
