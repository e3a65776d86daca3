#pragma once
// Drives a LevelEditor the way the shell does: the page's pointer events, then one tick per call,
// with pointer positions given in arena units (the view maps the 960 x 540 canvas one to one).
#include "game/editor/level_editor.hpp"

#include <initializer_list>
#include <iterator>
#include <string_view>

namespace belvane::test {

struct EditorDriver {
  LevelEditor ed;
  MouseState mouse; // the pointer as the next tick finds it
  KeySet keys;
  EditorView view{.scale = 1, .ox = 0, .oy = 0, .cw = 960, .ch = 540, .dw = 960, .dh = 540};
  bool typing = false;
  double dt = 1.0 / 60;

  // Hands the changes of `mouse` since the last tick to the editor as the page's events (the
  // move first, then the buttons), then runs one tick.
  void tick() {
    record();
    ed.tick(keys, view, dt, typing);
  }
  void record() {
    if (mouse.x != sent_.x || mouse.y != sent_.y) ed.pointer.move(mouse.x, mouse.y);
    const int buttons = (mouse.down ? 1 : 0) | (mouse.right ? 2 : 0);
    if (mouse.down != sent_.down) {
      if (mouse.down)
        ed.pointer.down(mouse.x, mouse.y, 0);
      else
        ed.pointer.up(0, buttons);
    }
    if (mouse.right != sent_.right) {
      if (mouse.right)
        ed.pointer.down(mouse.x, mouse.y, 2);
      else
        ed.pointer.up(2, buttons);
    }
    sent_ = mouse;
  }
  // A whole click or drag between two ticks, as a quick hand or a slow frame gives it: press,
  // move and release all arrive before the editor's next tick.
  void quickDrag(double x0, double y0, double x1, double y1) {
    mouse.x = x0;
    mouse.y = y0;
    mouse.down = true;
    record();
    mouse.x = x1;
    mouse.y = y1;
    record();
    mouse.down = false;
    tick();
  }
  void tap(double x, double y) { quickDrag(x, y, x, y); }
  void move(double x, double y) {
    mouse.x = x;
    mouse.y = y;
    tick();
  }
  void press(double x, double y) {
    mouse.x = x;
    mouse.y = y;
    mouse.down = true;
    tick();
  }
  void release() {
    mouse.down = false;
    tick();
  }
  // Press, one move to the end point, release.
  void drag(double x0, double y0, double x1, double y1) {
    press(x0, y0);
    move(x1, y1);
    release();
  }
  void click(double x, double y) { drag(x, y, x, y); }
  void rightClick(double x, double y) {
    mouse.x = x;
    mouse.y = y;
    mouse.right = true;
    tick();
    mouse.right = false;
    tick();
  }
  void hold(std::initializer_list<std::string_view> codes) {
    for (std::string_view c : codes) keys.emplace(c);
  }
  void letGo(std::initializer_list<std::string_view> codes) {
    for (std::string_view c : codes) {
      if (const auto it = keys.find(c); it != keys.end()) keys.erase(it);
    }
  }
  // A key going down or up between two ticks, as the shell reports it to the editor.
  void keyDown(std::string_view code) {
    keys.emplace(code);
    ed.keysChanged(keys);
  }
  void keyUp(std::string_view code) {
    if (const auto it = keys.find(code); it != keys.end()) keys.erase(it);
    ed.keysChanged(keys);
  }
  // The keys pressed in order and let go in reverse, all before the next tick.
  void tapBetweenTicks(std::initializer_list<std::string_view> codes) {
    for (std::string_view c : codes) keyDown(c);
    for (auto it = std::rbegin(codes); it != std::rend(codes); ++it) keyUp(*it);
  }
  // Holds the keys for one tick, then releases them for one tick.
  void chord(std::initializer_list<std::string_view> codes) {
    hold(codes);
    tick();
    letGo(codes);
    tick();
  }
  void tool(std::string_view id) { ed.setTool(id); }

private:
  MouseState sent_; // the pointer as last handed to the editor
};

} // namespace belvane::test
