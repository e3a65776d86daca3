// The bindings the core reports for a save without any: the fixture of the tests that read a
// controls record.
import type { ControlsRecord } from '../../client/ui/controls-table';

export const defaultControls = (): ControlsRecord => ({
  keys: [
    {
      left: ['KeyA', 'ArrowLeft'],
      right: ['KeyD', 'ArrowRight'],
      up: ['KeyW', 'ArrowUp'],
      down: ['KeyS', 'ArrowDown'],
      jump: ['Space'],
      shoot: ['KeyJ', 'KeyK'],
      dodge: ['ShiftLeft', 'KeyL'],
      drop: [],
      cycleLeft: ['KeyQ'],
      cycleRight: ['KeyE', 'KeyR'],
      pause: ['Escape', 'KeyP'],
      aimUp: [],
    },
    {
      left: ['ArrowLeft'],
      right: ['ArrowRight'],
      up: [],
      down: ['ArrowDown'],
      jump: ['ArrowUp', 'Numpad0'],
      shoot: ['Slash', 'NumpadEnter'],
      dodge: ['ControlRight', 'Minus'],
      drop: [],
      cycleLeft: [],
      cycleRight: ['ShiftRight'],
      pause: [],
      aimUp: [],
    },
  ],
  pad: { jump: [0], shoot: [2, 7], dodge: [1], cycleLeft: [4], cycleRight: [5, 3], pause: [9] },
  stickAims: null,
});

