#pragma once
// Drives a LevelEditor the way the shell does, one tick per call, with pointer positions given
// in arena units (the view maps the 960 x 540 canvas one to one).
#include "game/editor/level_editor.hpp"

#include <initializer_list>
#include <string_view>

namespace belvane::test {

struct EditorDriver {
  LevelEditor ed;
  MouseState mouse;
  KeySet keys;
  EditorView view{.scale = 1, .ox = 0, .oy = 0, .cw = 960, .ch = 540, .dw = 960, .dh = 540};
  bool typing = false;
  double dt = 1.0 / 60;

  void tick() { ed.tick(mouse, keys, view, dt, typing); }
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
  // Holds the keys for one tick, then releases them for one tick.
  void chord(std::initializer_list<std::string_view> codes) {
    hold(codes);
    tick();
    letGo(codes);
    tick();
  }
  void tool(std::string_view id) { ed.setTool(id); }
};

} // namespace belvane::test
