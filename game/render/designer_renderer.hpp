#pragma once
// The designer's working view: the arena being edited with its grid, pits, platforms, spawn
// points and enemy waves, then the editing marks over it (hover outline, the rectangle being
// dragged out, the selection with its handles, cursor lines, the cursor read-out and the status
// note). Drawn from the LevelEditor alone into the same display list as the match, under the
// letterbox view transform the frame composer sets.
#include "game/editor/level_editor.hpp"
#include "game/model/palettes.hpp"
#include "game/render/display_list.hpp"
#include "game/render/frame_composer.hpp"

namespace belvane {

// Spawn markers take the slots' colours of the page's palette.
void drawDesigner(DisplayList& list, const LevelEditor& editor,
                  ColourVision vision = ColourVision::Default);

// The frame composer's hook for the "editor" screen, bound to the shell's editor.
class EditorPainter final : public DesignerPainter {
public:
  explicit EditorPainter(const LevelEditor& editor) : editor_(editor) {}
  void drawDesigner(DisplayList& list, ColourVision vision) const override {
    belvane::drawDesigner(list, editor_, vision);
  }

private:
  const LevelEditor& editor_;
};

} // namespace belvane
