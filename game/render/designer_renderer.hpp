#pragma once
// The designer's working view: the arena being edited with its grid, pits, platforms, spawn
// points and enemy waves, then the editing marks over it (hover outline, the rectangle being
// dragged out, the selection with its handles, cursor lines, the cursor read-out and the status
// note). Drawn from the LevelEditor alone into the same display list as the match, under the
// letterbox view transform the frame composer sets.
#include "game/editor/level_editor.hpp"
#include "game/render/display_list.hpp"
#include "game/render/frame_composer.hpp"

namespace belvane {

void drawDesigner(DisplayList& list, const LevelEditor& editor);

// The frame composer's hook for the "editor" screen, bound to the shell's editor.
class EditorPainter final : public DesignerPainter {
public:
  explicit EditorPainter(const LevelEditor& editor) : editor_(editor) {}
  void drawDesigner(DisplayList& list) const override { belvane::drawDesigner(list, editor_); }

private:
  const LevelEditor& editor_;
};

} // namespace belvane
