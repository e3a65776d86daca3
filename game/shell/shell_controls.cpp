// The shell's side of the controls screen: a rebinding changes the saved bindings, which the
// input devices then read from the next sample on.
#include "game/shell/game_shell.hpp"

namespace belvane {

namespace {
bool changed(const BindOutcome& out) {
  return out.kind != BindOutcome::Kind::Ignored;
}
} // namespace

BindOutcome GameShell::bindKey(int player, int action, int cell, std::string_view code) {
  const BindOutcome out = belvane::bindKey(save_.controls, player, action, cell, code);
  if (changed(out)) {
    input_.setControls(save_.controls);
    persist();
  }
  return out;
}

BindOutcome GameShell::bindPadButton(int action, int cell, int button) {
  const BindOutcome out = belvane::bindPadButton(save_.controls, action, cell, button);
  if (changed(out)) {
    input_.setControls(save_.controls);
    persist();
  }
  return out;
}

void GameShell::clearKey(int player, int action, int cell) {
  if (!belvane::clearKey(save_.controls, player, action, cell)) return;
  input_.setControls(save_.controls);
  persist();
}

void GameShell::clearPadButton(int action, int cell) {
  if (!belvane::clearPadButton(save_.controls, action, cell)) return;
  input_.setControls(save_.controls);
  persist();
}

void GameShell::resetControls() {
  save_.controls = defaultControls();
  input_.setControls(save_.controls);
  persist();
}

void GameShell::setStickAims(bool on) {
  save_.controls.stickAims = on;
  input_.setControls(save_.controls);
  persist();
}

} // namespace belvane
